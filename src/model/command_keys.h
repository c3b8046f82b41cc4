#pragma once
// The command line's key handling without a window: one key at a time over
// the command-line variables, giving the operation that key asks for.
// WinMain::doCommand applies the result to the console window (echo label,
// last-command label, faders, cue list) in the order the keys require.
#include <QString>

namespace CommandKeys {

// The command-line variables: the console window's echo text, cmdParam and
// currentCommand, and the console state's currentCmdChannels and cmdLevel.
struct Variables {
    QString echo;
    QString cmdParam;
    QString currentCommand;
    QString currentCmdChannels;
    int cmdLevel = 0;
};

struct Operation {
    enum Kind {
        None,        // nothing beyond the variables
        Record,      // record cue `number`
        Time,        // set the fade time to `number`
        GoCue,       // go to cue `number`
        Go,          // Go
        SetChannels, // set channels first..last (1-based) to cmdLevel
    } kind = None;
    double number = 0;
    int first = 0;
    int last = 0;
    QString lastCommand; // the last-command text, for every kind but None
    bool reset = false;  // the line is reset (for Go before the operation, else after)
};

// Applies one key to the variables (the reset excepted: see Operation::reset).
Operation doKey(Variables& v, const QString& key, int numChannels);

// The level of an at command from the text typed after the at key (not
// empty): a single digit means tens, a leading zero the level as typed, "F"
// full; always within 0..100.
int atLevel(const QString& param);

// The channel range of an at command ("3", "1/4"); false when refused.
bool atRange(const QString& channels, int numChannels, int& first, int& last);

} // namespace CommandKeys

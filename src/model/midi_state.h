#pragma once
// MIDI remote control's module-wide state, the framing of received bytes and
// the MIDI map's look-up: plain data and pure routines.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace MIDI {

inline bool MIDIactive = false;            // the poll runs only while set
inline int MIDIinput = 0;                  // the chosen input source's reference, 0 = none
inline int MIDIoutput = 0;                 // the chosen output destination's reference, 0 = none
inline int MIDIClientRef = 0;
inline int MIDIInPortRef = 0;
inline int MIDIOutPortRef = 0;
inline int MIDIvirtualDestEndPoint = 0;
inline QStringList MIDINamesSources;       // display text of each listed source
inline QList<int> MIDIEndpointRefSource;   // its endpoint reference
inline QStringList MIDINamesDests;
inline QList<int> MIDIEndpointRefDest;
inline QList<int> MIDIstartIndex = {0};    // next unread byte of input queue 0
// Every source connected during the run, in order: connected again when the
// client is built anew after the MIDI system (the JACK server) was lost.
inline QList<int> connectedSources;
inline bool serverLost = false;            // the MIDI system went away and is not back yet

// Puts the variables above back to their values at program start.
void resetState();

// Frames the message that starts at `start` of input queue 0, with
// `available` bytes there: returns the bytes it consumes (0 while it is
// incomplete). A channel message or F2/F3 gives its MIDI string in `text`
// (upper-case hex bytes separated by single blanks); a system-exclusive
// message or a stray byte is consumed and leaves `text` empty.
int frameMessage(int start, int available, QString* text);

// The action number a MIDI map value names (the map holds it as a number or
// as its decimal text); -1 when the value is no number. Shared by the
// dispatch and the Configure MIDI dialog, so both read an entry the same way.
int actionNumber(const QVariant& value);

// The value the MIDI map holds for a received key (the first five characters
// of a MIDI string); an invalid QVariant when there is none. Keys are stored
// as typed; only this match ignores the letter case of their hexadecimal
// digits, so a key typed "90 3c" answers the received "90 3C". A key stored
// exactly as received wins over one that differs in letter case.
QVariant mapValue(const QString& key);

} // namespace MIDI

#pragma once
// The console's shared state: the module-wide variables that every part of
// the console reads and writes directly, and the routines hosted here.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <cstdint>

// Where operators send error reports (the error report and the About window).
inline constexpr const char* kSupportAddress = "support@tarvelin.example";

namespace Module1 {

// Levels and output
inline int numChannels = 0;                  // set to 24 when the console opens
inline std::array<int, 513> chanLevel{};     // live levels, index = channel 1..numChannels
inline std::array<int, 513> blindLevel{};    // blind levels, index = channel
inline std::array<int, 513> DMXdata{};       // output frame, index = DMX address 1..512
inline int liveMode = 1;                     // 1 live, 0 blind
// While false, a fader change only records its level: it neither moves the
// fader group nor refreshes the live output (set while code moves faders
// itself: a group move, a quiet fader load).
inline bool enableFaders = true;
inline bool enableXfader = true;             // gate: crossfader changes refresh output
inline std::array<int, 513> lastFaderLevel{}; // index = fader 0..23

// Patch and labels
inline std::array<QString, 25> patch;        // index = channel 1..24: "1,5,9"
inline int topDMXchannel = 24;               // addresses per output frame, from address 1
inline std::array<QString, 25> faderLabel;   // index = fader 0..23 (24: reader's spare field)

// Show and port settings
inline QString currentShowPath;
inline QString currentShowFilename;
inline bool showChanged = false;
inline int currentCueIndex = 0;
inline int currentPortNumber = 0;
inline bool serialPortInitialized = false;
inline QString refusedShowPath;              // a show path the configuration could not store, told once

// Modes, fader groups and blackout
inline bool inBlackout = false;
inline std::array<int, 25> blackoutBuffer{};
inline std::array<bool, 25> selectedChannel{};

// Fade timing
inline std::int64_t startTime = 0;
inline double fadeLength = 0;
inline double followLength = 0;
inline bool doingFollow = false;
inline QString currentFollow;

// Command line
inline int cmdLevel = 0;
inline QString currentCmdChannels;

// MIDI
inline bool MIDIenabled = false;
inline QHash<QString, QVariant> MIDIdict;    // key: first five characters of a MIDI string
inline QStringList actions;
inline QString MIDIinputStr;

// Gives every variable its initial value (before any window exists).
void initialise();
// Puts every variable back to the value it has when the program starts, as
// if no console had run yet (for a console that is built afresh in the same
// process).
void resetState();

// Fills `actions` with the names of the MIDI actions.
void populateActions();

} // namespace Module1

#pragma once
// The MIDI actions as data: one entry per action, indexed by its number.
// The names list of the Configure MIDI dialog, the dispatch and the tests
// all read this table. Plain data: no Qt, no windows.
#include <array>

namespace MIDI {

// What an action drives.
enum class ActionKind {
    Trigger,     // a console or cue operation; runs only for a value above 0
    Key,         // a command-line key (param: the key's character code); above 0 only
    Time,        // the fade time, the value in seconds; every value, 0 included
    Crossfader,  // the crossfader; every value
    GrandMaster, // the grand master; every value
    Fader,       // a channel fader (param: fader index 0..23); every value
};

// The operations the trigger actions call (the param of a Trigger entry).
enum Operation : int {
    OpGo,
    OpGoCue,     // go to the cue numbered by the value
    OpBack,
    OpLoadNext,
    OpLoadPrev,
    OpBlackout,
    OpFull,
    OpOut,
    OpLive,
    OpBlind,
    OpToLive,
    OpToBlind,
    OpRecord,    // record under the cue number given by the value
};

struct MidiAction {
    int number;
    const char* name;
    ActionKind kind;
    int param;
};

inline constexpr int kMidiActionCount = 58;

inline constexpr std::array<MidiAction, kMidiActionCount> kMidiActions = {{
    {0, "Go", ActionKind::Trigger, OpGo},
    {1, "Go <Cue Num as MIDI value>", ActionKind::Trigger, OpGoCue},
    {2, "Back", ActionKind::Trigger, OpBack},
    {3, "Load Next", ActionKind::Trigger, OpLoadNext},
    {4, "Load Prev", ActionKind::Trigger, OpLoadPrev},
    {5, "Blackout", ActionKind::Trigger, OpBlackout},
    {6, "Full", ActionKind::Trigger, OpFull},
    {7, "Out", ActionKind::Trigger, OpOut},
    {8, "Live", ActionKind::Trigger, OpLive},
    {9, "Blind", ActionKind::Trigger, OpBlind},
    {10, "To Live", ActionKind::Trigger, OpToLive},
    {11, "To Blind", ActionKind::Trigger, OpToBlind},
    {12, "Time <sec as MIDI value>", ActionKind::Time, 0},
    {13, "Record <Cue Num as MIDI value>", ActionKind::Trigger, OpRecord},
    {14, "0", ActionKind::Key, '0'},
    {15, "1", ActionKind::Key, '1'},
    {16, "2", ActionKind::Key, '2'},
    {17, "3", ActionKind::Key, '3'},
    {18, "4", ActionKind::Key, '4'},
    {19, "5", ActionKind::Key, '5'},
    {20, "6", ActionKind::Key, '6'},
    {21, "7", ActionKind::Key, '7'},
    {22, "8", ActionKind::Key, '8'},
    {23, "9", ActionKind::Key, '9'},
    {24, ". [decimal point]", ActionKind::Key, '.'},
    {25, "@ [At]", ActionKind::Key, '@'},
    {26, "+ [And]", ActionKind::Key, '+'},
    {27, "- [Except]", ActionKind::Key, '-'},
    {28, "/ [Thru]", ActionKind::Key, '/'},
    {29, "F [Full]", ActionKind::Key, 'F'},
    {30, "G key [Go]", ActionKind::Key, 'G'},
    {31, "[enter key]", ActionKind::Key, 13},
    {32, "X Fader", ActionKind::Crossfader, 0},
    {33, "Grand Master", ActionKind::GrandMaster, 0},
    {34, "Fader1", ActionKind::Fader, 0},
    {35, "Fader2", ActionKind::Fader, 1},
    {36, "Fader3", ActionKind::Fader, 2},
    {37, "Fader4", ActionKind::Fader, 3},
    {38, "Fader5", ActionKind::Fader, 4},
    {39, "Fader6", ActionKind::Fader, 5},
    {40, "Fader7", ActionKind::Fader, 6},
    {41, "Fader8", ActionKind::Fader, 7},
    {42, "Fader9", ActionKind::Fader, 8},
    {43, "Fader10", ActionKind::Fader, 9},
    {44, "Fader11", ActionKind::Fader, 10},
    {45, "Fader12", ActionKind::Fader, 11},
    {46, "Fader13", ActionKind::Fader, 12},
    {47, "Fader14", ActionKind::Fader, 13},
    {48, "Fader15", ActionKind::Fader, 14},
    {49, "Fader16", ActionKind::Fader, 15},
    {50, "Fader17", ActionKind::Fader, 16},
    {51, "Fader18", ActionKind::Fader, 17},
    {52, "Fader19", ActionKind::Fader, 18},
    {53, "Fader20", ActionKind::Fader, 19},
    {54, "Fader21", ActionKind::Fader, 20},
    {55, "Fader22", ActionKind::Fader, 21},
    {56, "Fader23", ActionKind::Fader, 22},
    {57, "Fader24", ActionKind::Fader, 23},
}};

// Every entry stands at the index of its number.
constexpr bool numberedByIndex()
{
    for (int i = 0; i < kMidiActionCount; ++i)
        if (kMidiActions[static_cast<unsigned>(i)].number != i) return false;
    return true;
}
static_assert(numberedByIndex(), "a MIDI action stands at the index of its number");

// Whether an action runs for the value v: the trigger and key actions only
// above 0, the others for every value.
constexpr bool runsFor(const MidiAction& action, int v)
{
    return (action.kind != ActionKind::Trigger && action.kind != ActionKind::Key) || v > 0;
}

} // namespace MIDI

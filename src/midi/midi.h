#pragma once
// MIDI remote control's module-wide state.

namespace MIDI {

inline int MIDIoutput = 0; // the chosen MIDI output endpoint's reference, 0 = none
inline int MIDIinput = 0;  // the chosen MIDI input endpoint's reference, 0 = none

} // namespace MIDI

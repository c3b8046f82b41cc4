#pragma once
// MIDI remote control's routines that drive the console: set-up, endpoint
// lists, the poll's framing and the dispatch of actions.
#include "model/midi_state.h"

#include <QString>

namespace MIDI {

// Set-up and endpoint lists.
void initMIDI();
void getMIDIsources();
void getMIDIdestinations();
int openMIDIinput(int source);
void createVirtualDestination(const QString& name);

// Framing: bytes consumed by the message that starts at `start` of queue 0
// (0 while it is incomplete).
int MIDIpacketAnalysis(int start, int available);

// Looks a framed MIDI string up in the MIDI map and performs its action.
void processMIDI(const QString& s);

} // namespace MIDI

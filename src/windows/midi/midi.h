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
// Run by the MIDI timer: notices the loss of the MIDI system (says so once in
// the last-command line) and, about once a second until it is back, builds
// the client, ports, destination and connections again.
void watchServer();
// The texts the last-command line shows then.
QString serverLostText();
QString serverBackText();

// Framing: bytes consumed by the message that starts at `start` of queue 0
// (0 while it is incomplete).
int MIDIpacketAnalysis(int start, int available);

// Looks a framed MIDI string up in the MIDI map and performs its action.
void processMIDI(const QString& s);

} // namespace MIDI

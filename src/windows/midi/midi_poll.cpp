// The MIDI poll: frames the bytes of input queue 0 into MIDI strings on the
// user-interface thread and hands each to the MIDI map.
#include "console/win_main.h"
#include "model/coremidi_module.h"
#include "midi/midi.h"
#include "model/module1.h"

namespace {

// The poll is never entered twice at once: an action may open a dialog whose
// event loop lets the timer fire again.
bool polling = false;

} // namespace

namespace MIDI {

int MIDIpacketAnalysis(int start, int available)
{
    QString s;
    const int consumed = frameMessage(start, available, &s);
    if (s.isEmpty()) return consumed;
    Module1::MIDIinputStr = s;
    processMIDI(s);
    return consumed;
}

} // namespace MIDI

void WinMain::TimerMIDI_Action()
{
    using namespace CoreMIDImodule_2_1;
    if (polling) return;
    MIDI::watchServer();
    if (!MIDI::MIDIactive) return;
    if (Busy.load()) return;
    if (!CM_FlushCompleted(0)) return;

    struct Poll {
        Poll() { polling = true; }
        // Whatever ends the loop, even an error out of an action, the bytes
        // consumed so far are handed back.
        ~Poll()
        {
            if (MIDI::MIDIstartIndex[0] > 1) CM_FlushRequest(0, MIDI::MIDIstartIndex[0]);
            polling = false;
        }
    };
    int& start = MIDI::MIDIstartIndex[0];
    start = 1;
    int n = CM_MIDIEventsNumber(0);
    if (start > n) return;
    Poll poll;
    int result = 1;
    while (start <= n && result != 0) {
        result = MIDI::MIDIpacketAnalysis(start, n - start + 1);
        start += result;
        n = CM_MIDIEventsNumber(0);
    }
    // A system-exclusive message that fills the whole queue without its end
    // could never complete: it is given up, so later messages get through.
    if (result == 0 && start == 1 && n >= kQueueCapacity) start = n + 1;
}

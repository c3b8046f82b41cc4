// The MIDI poll: frames the bytes of input queue 0 into MIDI strings on the
// user-interface thread and hands each to the MIDI map.
#include "console/win_main.h"
#include "midi/coremidi_module.h"
#include "midi/midi.h"
#include "showdata/module1.h"

namespace {

// The poll is never entered twice at once: an action may open a dialog whose
// event loop lets the timer fire again.
bool polling = false;

QChar hexDigit(int v) { return QLatin1Char("0123456789ABCDEF"[v & 15]); }

} // namespace

namespace MIDI {

int MIDIpacketAnalysis(int start, int available)
{
    using CoreMIDImodule_2_1::CM_MIDIEvent;
    if (available < 1) return 0;
    const int b = CM_MIDIEvent(0, start);
    int length = 1; // a stray byte is skipped
    switch (b & 0xF0) {
    case 0x80: case 0x90: case 0xA0: case 0xB0: case 0xE0: length = 3; break;
    case 0xC0: case 0xD0: length = 2; break;
    case 0xF0:
        if (b == 0xF0) {
            // System exclusive: consumed whole, up to the first F7.
            for (int k = 2; k <= available; ++k)
                if (CM_MIDIEvent(0, start + k - 1) == 0xF7) return k;
            return 0;
        }
        if (b == 0xF2) length = 3;
        else if (b == 0xF3) length = 2;
        break;
    default: break; // data bytes (no running status)
    }
    if (length == 1) return 1;
    if (available < length) return 0;

    // Each byte as two upper-case hexadecimal digits (its last two, with a
    // leading zero below 10 hexadecimal), separated by single blanks, built
    // in one piece.
    QChar text[8];
    int at = 0;
    for (int k = 0; k < length; ++k) {
        const int v = k == 0 ? b : CM_MIDIEvent(0, start + k);
        if (k > 0) text[at++] = QLatin1Char(' ');
        text[at++] = hexDigit(v >> 4);
        text[at++] = hexDigit(v);
    }
    const QString s(text, at);
    Module1::MIDIinputStr = s;
    processMIDI(s);
    return length;
}

} // namespace MIDI

void WinMain::TimerMIDI_Action()
{
    using namespace CoreMIDImodule_2_1;
    if (!MIDI::MIDIactive || polling) return;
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

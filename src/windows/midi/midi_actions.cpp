// The MIDI actions: every framed MIDI string is looked up in the MIDI map,
// and the action found drives the console as the operator's own controls do.
//
// Rules that keep a stray or malformed message harmless:
// - a map value that is no number (text that does not begin with a number)
//   is no mapping; a number outside 0..57 does nothing;
// - a value above 127 (a status or real-time byte taken as data) moves no
//   slider; the trigger actions still take it as "above 0";
// - a string whose last two characters are no hexadecimal byte runs no
//   action.
#include "console/win_main.h"
#include "cuelist/win_cuelist.h"
#include "midi/midi.h"
#include "model/midi_action_table.h"
#include "midi/win_config_midi.h"
#include "platform/framework/numtext.h"
#include "showdata/module1_routines.h"

#include <QLabel>
#include <QSlider>

#include <cmath>

namespace {

// A slider's position for the MIDI value v over its range: 127 is the top
// of the travel (position 0), 0 the bottom (the range itself); a fraction
// is dropped (toward zero).
int position(int v, int range) { return fw::CInt((127 - v) / 127.0 * range); }

int hexDigit(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return c.unicode() - '0';
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) return c.unicode() - 'A' + 10;
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f')) return c.unicode() - 'a' + 10;
    return -1;
}

// The value of a message: its last byte, from the last two characters; -1
// when they are no hexadecimal byte.
int messageValue(const QString& s)
{
    if (s.size() < 2) return -1;
    const int high = hexDigit(s[s.size() - 2]);
    const int low = hexDigit(s[s.size() - 1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

void moveSlider(QSlider* slider, int v, int range)
{
    if (v > 127) return;
    slider->setValue(position(v, range));
}

void runOperation(WinMain* console, int operation, int v)
{
    switch (operation) {
    case MIDI::OpGo: console->doGo(); break;
    case MIDI::OpGoCue: console->goCue(v); break;
    case MIDI::OpBack: console->doBack(); break;
    case MIDI::OpLoadNext: console->loadNextCue(); break;
    case MIDI::OpLoadPrev: console->loadPrevCue(); break;
    case MIDI::OpBlackout: console->doBlackout(); break;
    case MIDI::OpFull: console->doAllFull(); break;
    case MIDI::OpOut: console->doAllOut(); break;
    case MIDI::OpLive: console->doLive(); break;
    case MIDI::OpBlind: console->doBlind(); break;
    case MIDI::OpToLive: WinCueList::instance()->doToLive(); break;
    case MIDI::OpToBlind: WinCueList::instance()->doToBlind(); break;
    case MIDI::OpRecord: WinCueList::instance()->recordCue(v); break;
    default: break;
    }
}

} // namespace

namespace MIDI {

void processMIDI(const QString& message)
{
    // The console window exists from start-up on; without it there is
    // nothing to drive.
    if (!WinMain::exists()) return;
    WinMain* console = WinMain::instance();
    console->lblLastCmd->setText(QStringLiteral("MIDI: ") + message);

    const QString s = message.trimmed();
    const QString key = s.left(5);
    const int v = messageValue(s);
    const int a = actionNumber(mapValue(key));
    if (a < 0 || a >= kMidiActionCount || v < 0) return;
    const MidiAction& action = kMidiActions[static_cast<size_t>(a)];

    // The trigger and key actions: a note on with velocity 0, a controller
    // at 0 or a program change to program 0 triggers nothing. The faders and
    // the fade time take every value, 0 included.
    if (!runsFor(action, v)) return;
    switch (action.kind) {
    case ActionKind::Trigger: runOperation(console, action.param, v); break;
    case ActionKind::Key: console->doCommand(QString(QChar(action.param))); break;
    case ActionKind::Time: console->setTime(v); break;
    case ActionKind::Crossfader: moveSlider(console->slXfader, v, 255); break;
    case ActionKind::GrandMaster: moveSlider(console->slGrandMaster, v, 100); break;
    case ActionKind::Fader: moveSlider(console->Slider1[static_cast<size_t>(action.param)], v, 100); break;
    }
}

} // namespace MIDI

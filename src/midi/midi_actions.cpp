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
#include "midi/win_config_midi.h"
#include "platform/framework/numtext.h"
#include "showdata/module1.h"

#include <QLabel>
#include <QSlider>

#include <cmath>

namespace {

constexpr int kActionCount = 58;
constexpr int kFirstFader = 34;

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

bool isHexLetter(QChar c)
{
    const char16_t u = c.toLower().unicode();
    return u >= u'a' && u <= u'f';
}

// Keys with more hexadecimal letters than this are matched exactly only
// (a received key has at most four).
constexpr int kMostLetterFlips = 8;

void moveSlider(QSlider* slider, int v, int range)
{
    if (v > 127) return;
    slider->setValue(position(v, range));
}

} // namespace

namespace MIDI {

int actionNumber(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return -1;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        // The number the text begins with, as everywhere in the console; a
        // text that begins with none is no action (rather than action 0, Go).
        qsizetype i = 0;
        if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) ++i;
        if (i >= text.size() || text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9')) return -1;
        return fw::CInt(fw::Val(text));
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok || std::isnan(d)) return -1;
    return fw::CInt(d);
}

QVariant mapValue(const QString& key)
{
    const auto& dict = Module1::MIDIdict;
    if (dict.isEmpty()) return {};
    const auto exact = dict.constFind(key);
    if (exact != dict.cend()) return exact.value();
    // Every other letter case of the key's hex letters, in a fixed order, so
    // the same map always answers the same way.
    QList<qsizetype> letters;
    for (qsizetype i = 0; i < key.size(); ++i)
        if (isHexLetter(key[i])) letters << i;
    if (letters.isEmpty() || letters.size() > kMostLetterFlips) return {};
    QString variant = key;
    for (unsigned mask = 1; mask < (1u << letters.size()); ++mask) {
        for (qsizetype b = 0; b < letters.size(); ++b) {
            const QChar c = key[letters[b]];
            const bool flip = (mask >> b) & 1u;
            variant[letters[b]] = flip ? (c.isUpper() ? c.toLower() : c.toUpper()) : c;
        }
        const auto found = dict.constFind(variant);
        if (found != dict.cend()) return found.value();
    }
    return {};
}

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
    if (a < 0 || a >= kActionCount || v < 0) return;

    // The fader actions and the fade time take every value, 0 included.
    if (a >= kFirstFader) {
        moveSlider(console->Slider1[static_cast<size_t>(a - kFirstFader)], v, 100);
        return;
    }
    switch (a) {
    case 32: moveSlider(console->slXfader, v, 255); return;
    case 33: moveSlider(console->slGrandMaster, v, 100); return;
    case 12: console->setTime(v); return;
    default: break;
    }

    // The trigger actions: a note on with velocity 0, a controller at 0 or a
    // program change to program 0 triggers nothing.
    if (v <= 0) return;
    switch (a) {
    case 0: console->doGo(); break;
    case 1: console->goCue(v); break;
    case 2: console->doBack(); break;
    case 3: console->loadNextCue(); break;
    case 4: console->loadPrevCue(); break;
    case 5: console->doBlackout(); break;
    case 6: console->doAllFull(); break;
    case 7: console->doAllOut(); break;
    case 8: console->doLive(); break;
    case 9: console->doBlind(); break;
    case 10: WinCueList::instance()->doToLive(); break;
    case 11: WinCueList::instance()->doToBlind(); break;
    case 13: WinCueList::instance()->recordCue(v); break;
    case 24: console->doCommand(QStringLiteral(".")); break;
    case 25: console->doCommand(QStringLiteral("@")); break;
    case 26: console->doCommand(QStringLiteral("+")); break;
    case 27: console->doCommand(QStringLiteral("-")); break;
    case 28: console->doCommand(QStringLiteral("/")); break;
    case 29: console->doCommand(QStringLiteral("F")); break;
    case 30: console->doCommand(QStringLiteral("G")); break;
    case 31: console->doCommand(QString(QChar(13))); break;
    default:
        if (a >= 14 && a <= 23) console->doCommand(QString::number(a - 14));
        break;
    }
}

} // namespace MIDI

namespace Module1 {

void populateActions()
{
    QStringList names = {
        QStringLiteral("Go"),
        QStringLiteral("Go <Cue Num as MIDI value>"),
        QStringLiteral("Back"),
        QStringLiteral("Load Next"),
        QStringLiteral("Load Prev"),
        QStringLiteral("Blackout"),
        QStringLiteral("Full"),
        QStringLiteral("Out"),
        QStringLiteral("Live"),
        QStringLiteral("Blind"),
        QStringLiteral("To Live"),
        QStringLiteral("To Blind"),
        QStringLiteral("Time <sec as MIDI value>"),
        QStringLiteral("Record <Cue Num as MIDI value>"),
    };
    for (int d = 0; d <= 9; ++d) names << QString::number(d);
    names << QStringLiteral(". [decimal point]") << QStringLiteral("@ [At]") << QStringLiteral("+ [And]")
          << QStringLiteral("- [Except]") << QStringLiteral("/ [Thru]") << QStringLiteral("F [Full]")
          << QStringLiteral("G key [Go]") << QStringLiteral("[enter key]") << QStringLiteral("X Fader")
          << QStringLiteral("Grand Master");
    for (int i = 1; i <= 24; ++i) names << QStringLiteral("Fader") + QString::number(i);
    actions = names;
}

} // namespace Module1

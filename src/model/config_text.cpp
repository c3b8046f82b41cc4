/*
 * Turns the bytes of a configuration file into a ConfigData and a ConfigData back into bytes.
 * Reading decodes and splits the text, takes the first six lines by position, and filters the rest
 * through namesAnAction to build the MIDI map. Writing emits the same six lines in the same order
 * and then the map, so a change to one side's order needs the same change on the other. No state
 * is kept between calls.
 */
#include "model/config_text.h"

#include "model/midi_action_table.h"
#include "platform/framework/macroman.h"
#include "platform/framework/numtext.h"

#include <QStringList>

#include <cmath>

namespace showdata {

namespace {
constexpr double kLastAction = MIDI::kMidiActionCount - 1; // actions are numbered 0..57

int wholeNumber(const QString& line) { return fw::CInt(fw::Val(line)); }

// A map line's action number: a text that begins with a number, and that
// number a whole one that names an action (0..57). Nothing is truncated.
bool namesAnAction(const QString& value)
{
    // A sign alone or leading text is refused before fw::Val sees it, so such a line cannot pass
    // as action 0.
    qsizetype i = 0;
    if (i < value.size() && (value[i] == QLatin1Char('-') || value[i] == QLatin1Char('+'))) ++i;
    if (i >= value.size() || value[i] < QLatin1Char('0') || value[i] > QLatin1Char('9')) return false;
    // "12" passes; "12.5", "58" and "-1" are refused.
    const double v = fw::Val(value);
    return v >= 0 && v <= kLastAction && v == std::floor(v);
}

bool holdsLineBreak(const QString& s)
{
    return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n'));
}
} // namespace

ConfigData parseConfig(const QByteArray& bytes)
{
    const QStringList lines = fw::SplitLines(fw::DecodeFileText(bytes));
    const auto line = [&lines](qsizetype i) { return i < lines.size() ? lines[i] : QString(); };

    ConfigData c;
    c.portNumber = wholeNumber(line(0));
    c.showPath = line(1);
    c.showName = line(2);
    // Only the first character decides, so the word after the digit is free text.
    c.MIDIenabled = line(3).startsWith(QLatin1Char('1'));
    c.MIDIoutput = wholeNumber(line(4));
    c.MIDIinput = wholeNumber(line(5));
    for (qsizetype i = 6; i < lines.size(); ++i) {
        const QString& l = lines[i];
        // The first two pieces of the line split at ",".
        const qsizetype comma = l.indexOf(QLatin1Char(','));
        if (comma < 0) continue; // not a map line
        const QString value = l.left(comma);
        if (!namesAnAction(value)) continue; // no action: not a map line either
        const qsizetype second = l.indexOf(QLatin1Char(','), comma + 1);
        // The line "5,90 3C,x" gives value "5" and key "90 3C"; whatever follows the second comma
        // is dropped.
        c.map << MapLine{value, second < 0 ? l.mid(comma + 1) : l.mid(comma + 1, second - comma - 1)};
    }
    return c;
}

bool showPathStorable(const ConfigData& config)
{
    return !holdsLineBreak(config.showPath) && !holdsLineBreak(config.showName);
}

QString configText(const ConfigData& config)
{
    // Path and name are blanked together even if just one holds a line break, so no half of a show
    // reference is stored.
    const bool storable = showPathStorable(config);
    QString text;
    const auto addLine = [&text](const QString& s) {
        text += s;
        text += QLatin1Char('\n');
    };
    addLine(QString::number(config.portNumber));
    addLine(storable ? config.showPath : QString());
    addLine(storable ? config.showName : QString());
    addLine(config.MIDIenabled ? QStringLiteral("1 MIDIenabled") : QStringLiteral("0 MIDIenabled"));
    addLine(QString::number(config.MIDIoutput));
    addLine(QString::number(config.MIDIinput));
    for (const MapLine& m : config.map) addLine(m.value + QLatin1Char(',') + m.key);
    return text;
}

QByteArray configBytes(const ConfigData& config) { return configText(config).toUtf8(); }

} // namespace showdata

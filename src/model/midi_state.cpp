// MIDI remote control's state, the framing of queue 0's bytes into MIDI
// strings, the MIDI map's look-up and the action names: no window involved.
#include "model/midi_state.h"

#include "model/coremidi_module.h"
#include "model/midi_action_table.h"
#include "model/module1.h"
#include "platform/framework/numtext.h"

#include <cmath>

namespace MIDI {

namespace {

QChar hexDigit(int v) { return QLatin1Char("0123456789ABCDEF"[v & 15]); }

bool isHexLetter(QChar c)
{
    const char16_t u = c.toLower().unicode();
    return u >= u'a' && u <= u'f';
}

// Keys with more hexadecimal letters than this are matched exactly only
// (a received key has at most four).
constexpr int kMostLetterFlips = 8;

} // namespace

void resetState()
{
    MIDIactive = false;
    MIDIinput = 0;
    MIDIoutput = 0;
    MIDIClientRef = 0;
    MIDIInPortRef = 0;
    MIDIOutPortRef = 0;
    MIDIvirtualDestEndPoint = 0;
    MIDINamesSources.clear();
    MIDIEndpointRefSource.clear();
    MIDINamesDests.clear();
    MIDIEndpointRefDest.clear();
    MIDIstartIndex = {0};
    connectedSources.clear();
    serverLost = false;
}

int frameMessage(int start, int available, QString* text)
{
    using CoreMIDImodule_2_1::CM_MIDIEvent;
    if (text) text->clear();
    if (available < 1) return 0;
    const int b = CM_MIDIEvent(0, start);
    int length = 1; // a stray byte is skipped
    switch (b & 0xF0) {
    case 0x80: case 0x90: case 0xA0: case 0xB0: case 0xE0: length = 3; break;
    case 0xC0: case 0xD0: length = 2; break;
    case 0xF0:
        if (b == 0xF0) {
            // System exclusive: consumed whole, up to the first F7. Any other
            // status byte but a real-time one (F8..FF, which may come in
            // between) ends it too, as MIDI defines: the unended message is
            // dropped and that byte starts the next message.
            for (int k = 2; k <= available; ++k) {
                const int c = CM_MIDIEvent(0, start + k - 1);
                if (c == 0xF7) return k;
                if (c >= 0x80 && c < 0xF8) return k - 1;
            }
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
    QChar chars[8];
    int at = 0;
    for (int k = 0; k < length; ++k) {
        const int v = k == 0 ? b : CM_MIDIEvent(0, start + k);
        if (k > 0) chars[at++] = QLatin1Char(' ');
        chars[at++] = hexDigit(v >> 4);
        chars[at++] = hexDigit(v);
    }
    if (text) *text = QString(chars, at);
    return length;
}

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

} // namespace MIDI

namespace Module1 {

void populateActions()
{
    QStringList names;
    names.reserve(MIDI::kMidiActionCount);
    for (const MIDI::MidiAction& action : MIDI::kMidiActions) names << QString::fromLatin1(action.name);
    actions = names;
}

} // namespace Module1

// The command line's key handling, window-free.
#include "model/command_keys.h"

#include "platform/framework/numtext.h"

#include <QStringList>
#include <algorithm>

namespace CommandKeys {

// Examples: "5" gives 50, "05" gives 5, "50" stays 50, and "-3" becomes -30 and ends at 0.
int atLevel(const QString& param)
{
    // Any number beyond the range ends at 0 or 100 anyway: limit it before
    // the tens are made, so a huge one cannot overflow.
    int level = std::clamp(fw::CInt(fw::Val(param)), -1000, 1000);
    if (level < 10) level *= 10;
    // Reading the text again undoes the tens made above; nothing is multiplied after this, so the
    // value needs only the final clamp.
    if (param.startsWith(QLatin1Char('0'))) level = fw::CInt(fw::Val(param));
    if (param == QLatin1String("F")) level = 100;
    return std::clamp(level, 0, 100);
}

// With 48 channels "1/4" gives 1 to 4, while "4/1" and "40/60" are refused. first and last are
// written even on refusal, so use them only after a true result. Pieces after a second "/" are
// ignored.
bool atRange(const QString& channels, int numChannels, int& first, int& last)
{
    first = fw::CInt(fw::Val(channels));
    last = first;
    if (channels.contains(QLatin1Char('/'))) {
        const QStringList parts = channels.split(QLatin1Char('/'));
        first = fw::CInt(fw::Val(parts.value(0)));
        last = fw::CInt(fw::Val(parts.value(1)));
    }
    return !(last < first || first > numChannels || first < 1 || last > numChannels);
}

Operation doKey(Variables& v, const QString& keyIn, int numChannels)
{
    Operation op;
    const QString key = keyIn.toUpper();
    // The prompt text gives way to the first key, even to an empty one.
    if (v.echo == QLatin1String("command line")) v.echo.clear();
    if (key.isEmpty()) return op;
    const QChar k = key.at(0);

    if (key == QLatin1String("A") || key == QLatin1String("@") || key == QLatin1String("*")) {
        v.echo += QStringLiteral(" @ ");
        v.currentCommand = QStringLiteral("@");
        // With nothing typed, the channels of the previous at command stay selected.
        if (!v.cmdParam.isEmpty()) v.currentCmdChannels = v.cmdParam;
        v.cmdParam.clear();
    } else if (key == QLatin1String("R") || key == QLatin1String("T") || key == QLatin1String("G")) {
        op.kind = key == QLatin1String("R") ? Operation::Record
                  : key == QLatin1String("T") ? Operation::Time
                                              : Operation::GoCue;
        op.lastCommand = (key == QLatin1String("R") ? QStringLiteral("Record Cue: ")
                          : key == QLatin1String("T") ? QStringLiteral("fadeTime: ")
                                                      : QStringLiteral("Go Cue: ")) +
                         v.cmdParam;
        // The parameter is left in place here; clearing it is part of the reset that the caller
        // carries out.
        op.number = fw::Val(v.cmdParam);
        op.reset = true;
    } else if (key == QLatin1String(" ")) {
        op.kind = Operation::Go;
        op.lastCommand = QStringLiteral("Go");
        op.reset = true;
    } else if ((k >= u'0' && k <= u'9') || k == u'.' || k == u'-' || k == u'+' || k == u'/' ||
               k == u'F') {
        // Only the first character was tested above, so a longer key name such as "F1" is dropped
        // here.
        if (key.size() != 1) return op;
        v.echo += key;
        v.cmdParam += key;
    } else if (k == QChar(13) || k == QChar(3)) {
        // Both codes end the line, and the reset is asked for even when no at command is pending
        // or its range is refused.
        op.reset = true;
        if (v.currentCommand == QLatin1String("@")) {
            // Without a typed level the last one is used again. Keys 3, @, 5 and Return set
            // channel 3 to 50.
            if (!v.cmdParam.isEmpty()) v.cmdLevel = atLevel(v.cmdParam);
            const QString channels = v.currentCmdChannels;
            if (!channels.isEmpty() && atRange(channels, numChannels, op.first, op.last)) {
                op.kind = Operation::SetChannels;
                op.lastCommand = channels + QStringLiteral(" @ ") + QString::number(v.cmdLevel);
            }
        }
    }
    return op;
}

} // namespace CommandKeys

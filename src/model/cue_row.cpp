/*
 * Turns typed or stored cue cell text into numbers and back through the shared number parser;
 * nothing here keeps state, and rows are reached only through the caller's callback.
 */
#include "model/cue_row.h"

#include "platform/framework/numtext.h"

#include <algorithm>

namespace cuerow {

int cueRowLevel(const QString& cell) { return std::clamp(fw::CInt(fw::Val(cell)), 0, 100); }

QString levelText(int level) { return QString::number(level); }

QString editedLevelText(const QString& typed)
{
    const int v = fw::CInt(fw::Val(typed));
    // A typed "101" becomes "0" here, while cueRowLevel would load the same text as 100.
    return (v >= 0 && v <= 100) ? levelText(v) : QStringLiteral("0");
}

QString secondsText(const QString& typed) { return withoutBlanks(fw::Str(fw::Val(typed))); }

QString followText(const QString& typed) { return typed.isEmpty() ? QString() : secondsText(typed); }

int findCueRow(int rowCount, const std::function<QString(int row)>& numberOf, const QString& number)
{
    for (int r = 0; r < rowCount; ++r)
        if (numberOf(r) == number) return r;
    return -1;
}

QString withoutBlanks(QString s) { return s.remove(QLatin1Char(' ')); }

} // namespace cuerow

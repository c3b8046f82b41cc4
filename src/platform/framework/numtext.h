#pragma once
// Number <-> text conversions shared by the whole console. Every window,
// file and label goes through these so that a number written anywhere reads
// back the same everywhere.
#include <QString>
#include <QStringView>

namespace fw {

// Reads the number a text begins with: an optional "-" or "+", digits, an
// optional "." and digits. Leading blanks are not skipped; reading stops at
// the first character that cannot continue the number. No number gives 0.
// Locale-free; no exponents, hex, "inf" or "nan". Saturates at +-DBL_MAX.
double Val(QStringView text);

// The shortest text that reads back (through Val) to the same number, in
// fixed notation: "1", "2.5", "1000000". Zero (also -0) gives "0"; NaN gives "0".
QString Str(double value);

// A real number made whole toward zero, saturating at the int range. NaN gives 0.
int CInt(double value);

// A real number rounded to the nearest whole number, exact halves away from
// zero, saturating at the int range. NaN gives 0.
int RoundHalfAway(double value);

// "####.0": one decimal, at least one digit before the point ("0.5", "12.0").
// Values below zero show "0.0".
QString FormatTenths(double value);

// Upper-case hexadecimal without leading zeros ("0", "FF", "200").
QString Hex(int value);

} // namespace fw

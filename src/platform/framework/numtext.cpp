/*
 * Turns text into numbers and back without consulting the locale, through the standard character
 * conversions. Val and Str are the two directions of one trip: Str writes plain digits with no
 * exponent, the only form Val reads. Anything outside a type's range is clamped, and RoundHalfAway
 * leaves its clamping to CInt.
 */
#include "numtext.h"

#include <QtGlobal>
#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <string>

namespace fw {

double Val(QStringView text)
{
    std::string s;
    s.reserve(static_cast<size_t>(text.size()));
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    bool digits = false;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        s.push_back(static_cast<char>(text[i].unicode()));
        ++i;
        digits = true;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        bool fraction = false;
        std::string frac;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            frac.push_back(static_cast<char>(text[i].unicode()));
            ++i;
            fraction = true;
        }
        // The point is kept only when a digit follows it: "5.x" reads as "5", and "." alone leaves
        // digits false and gives 0.
        if (fraction) {
            s.push_back('.');
            s += frac;
            digits = true;
        }
    }
    if (!digits) return 0.0;
    if (s.front() == '.') s.insert(s.begin(), '0');
    double value = 0.0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::fixed);
    // from_chars leaves value untouched here, so the place of the first nonzero digit decides: 400
    // nines give DBL_MAX, "0." with 400 zeros and a 1 gives 0.
    if (res.ec == std::errc::result_out_of_range) {
        // Too many digits for a double: either huge or vanishingly small.
        value = (s.find_first_not_of("0.") < s.find('.') || s.find('.') == std::string::npos) ? DBL_MAX : 0.0;
    } else if (res.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

QString Str(double value)
{
    if (std::isnan(value) || value == 0.0) return QStringLiteral("0");
    if (std::isinf(value)) value = value > 0 ? DBL_MAX : -DBL_MAX;
    // The longest fixed forms, those of the tiniest doubles, take about 330 characters.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (res.ec != std::errc()) return QStringLiteral("0");
    return QString::fromLatin1(buf, static_cast<qsizetype>(res.ptr - buf));
}

int CInt(double value)
{
    // NaN would pass both range tests below, and casting it or an out-of-range double to int is
    // undefined, so these checks must precede the cast.
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

int RoundHalfAway(double value)
{
    if (std::isnan(value)) return 0;
    return CInt(std::round(value));
}

QString FormatTenths(double value)
{
    if (std::isnan(value) || value < 0) return QStringLiteral("0.0");
    if (value > 1e15) value = 1e15;
    // Round to tenths, halves away from zero, then write one decimal.
    const double tenths = std::round(value * 10.0);
    return QString::number(tenths / 10.0, 'f', 1);
}

QString Hex(int value)
{
    return QString::number(static_cast<qlonglong>(value), 16).toUpper();
}

} // namespace fw

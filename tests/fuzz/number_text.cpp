// Fuzz target: the console's one number reader and writer.
//
//  - Val on any text gives a finite number, and the same number as an
//    independent reading of the same leading decimal number with strtod;
//  - Str of any finite number is fixed notation that Val reads back exactly;
//  - CInt, RoundHalfAway, FormatTenths and Hex never misbehave on what
//    they are given (UBSan checks the conversions).
#include "platform/framework/numtext.h"

#include <cerrno>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

[[noreturn]] void fail(const char* what, const std::string& text)
{
    std::fprintf(stderr, "number check failed: %s for \"%s\"\n", what, text.c_str());
    std::abort();
}

// The leading number of the text by the console's rule, read with strtod.
double reference(const std::string& s)
{
    std::size_t i = 0;
    std::string number;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) number += s[i++];
    std::string whole, fraction;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') whole += s[i++];
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') fraction += s[i++];
    }
    if (whole.empty() && fraction.empty()) return 0.0;
    number += (whole.empty() ? "0" : whole) + (fraction.empty() ? "" : "." + fraction);
    errno = 0;
    const double v = std::strtod(number.c_str(), nullptr);
    if (errno == ERANGE && std::isinf(v)) return std::copysign(DBL_MAX, v);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool cLocale = std::setlocale(LC_NUMERIC, "C") != nullptr;
    (void)cLocale;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const QString qtext = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));

    const double v = fw::Val(qtext);
    if (!std::isfinite(v)) fail("Val gave a number that is not finite", text);
    const double r = reference(text);
    // A number below the smallest normal double may read as 0 or as its
    // subnormal value; every other number reads exactly.
    if (v != r && !(std::fabs(r) < DBL_MIN && std::fabs(v) < DBL_MIN)) fail("Val differs from strtod", text);

    (void)fw::CInt(v);
    (void)fw::RoundHalfAway(v);
    const QString tenths = fw::FormatTenths(v);
    if (tenths.size() < 3 || tenths[tenths.size() - 2] != QLatin1Char('.')) fail("FormatTenths is not ####.0", text);

    // Str of the bytes taken as a double.
    if (size >= sizeof(double)) {
        double d = 0;
        std::memcpy(&d, data, sizeof d);
        if (std::isfinite(d)) {
            const QString s = fw::Str(d);
            if (s.contains(QLatin1Char('e')) || s.contains(QLatin1Char('E'))) fail("Str wrote an exponent", text);
            const double back = fw::Val(s);
            if (back != d && !(d == 0 && back == 0)) fail("Str does not read back", s.toStdString());
        }
        int n = 0;
        std::memcpy(&n, data, sizeof n);
        bool ok = false;
        const qlonglong h = fw::Hex(n).toLongLong(&ok, 16);
        if (!ok || h != n) fail("Hex does not read back", fw::Hex(n).toStdString());
    }
    return 0;
}

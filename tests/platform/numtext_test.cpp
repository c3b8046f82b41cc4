// The number <-> text conversions every window and file shares.
#include "platform/framework/numtext.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>

namespace {

// Reads the longest number at the start and ignores the rest: "1.2.3" stops at the second point
// and gives 1.2. Text that does not start with a number is 0, not an error.
TEST(NumText, ValReadsTheLeadingNumberOnly)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"12", 12}, {"2.5", 2.5}, {"2.50", 2.5}, {"-3", -3}, {"+4", 4}, {".5", 0.5}, {"7.", 7},
        {"1+3", 1}, {"1/4", 1}, {"05", 5}, {"3abc", 3}, {"", 0}, {"abc", 0}, {"-", 0}, {".", 0},
        {" 3", 0},      // blanks are not skipped
        {"1e5", 1},     // no exponents
        {"0x1F", 0},    // no hex
        {"inf", 0}, {"nan", 0}, {"1.2.3", 1.2}, {"1,5", 1},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(fw::Val(QString::fromLatin1(c.text)), c.value) << c.text;
    // 400 nines exceed the range of a double; the result stops at the largest finite value instead
    // of becoming infinite.
    EXPECT_EQ(fw::Val(QString(400, QLatin1Char('9'))), DBL_MAX);
}

TEST(NumText, StrIsShortestFixedAndReadsBack)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1, "1"}, {2.5, "2.5"}, {1000000, "1000000"}, {0, "0"}, {-0.0, "0"}, {-2.25, "-2.25"},
        {0.1, "0.1"}, {1e-7, "0.0000001"}, {12.0, "12"},
    };
    // Small numbers are written out in full because Val knows no exponents: "1e-7" would read back
    // as 1.
    for (const auto& c : cases) EXPECT_EQ(fw::Str(c.value), QString::fromLatin1(c.text)) << c.text;
    // Compared exactly, so the shortest text must still carry every digit the value needs.
    for (double v : {0.1, 1.0 / 3, 2.675, 123456.789, 1e15, 99999999.5})
        EXPECT_EQ(fw::Val(fw::Str(v)), v) << fw::Str(v).toStdString();
}

TEST(NumText, WholeNumbersSaturateAndRoundHalvesAwayFromZero)
{
    // CInt cuts towards zero, so 2.7 and -2.7 give 2 and -2. Values beyond int stop at its limits.
    EXPECT_EQ(fw::CInt(2.7), 2);
    EXPECT_EQ(fw::CInt(-2.7), -2);
    EXPECT_EQ(fw::CInt(1e300), INT_MAX);
    EXPECT_EQ(fw::CInt(-1e300), INT_MIN);
    EXPECT_EQ(fw::RoundHalfAway(127.5), 128);
    EXPECT_EQ(fw::RoundHalfAway(-0.5), -1);
    EXPECT_EQ(fw::RoundHalfAway(229.49999), 229);
    EXPECT_EQ(fw::RoundHalfAway(1e300), INT_MAX);
}

TEST(NumText, TenthsAndHex)
{
    EXPECT_EQ(fw::FormatTenths(0.5), "0.5");
    EXPECT_EQ(fw::FormatTenths(12), "12.0");
    EXPECT_EQ(fw::FormatTenths(1.04), "1.0");
    // 4.25 is exact in binary, a true half, and goes up. Negative values below come out as "0.0",
    // without a sign.
    EXPECT_EQ(fw::FormatTenths(4.25), "4.3");
    EXPECT_EQ(fw::FormatTenths(-0.01), "0.0");
    EXPECT_EQ(fw::FormatTenths(-300), "0.0");
    EXPECT_EQ(fw::Hex(0), "0");
    EXPECT_EQ(fw::Hex(255), "FF");
    EXPECT_EQ(fw::Hex(512), "200");
    EXPECT_EQ(fw::Hex(65535), "FFFF");
}

} // namespace

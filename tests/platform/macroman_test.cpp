// Show file text: Mac Roman and UTF-8 both read; every character survives a
// write and a read.
#include "platform/framework/macroman.h"

#include <gtest/gtest.h>

namespace {

TEST(ShowText, DecodesMacRomanBytes)
{
    EXPECT_EQ(fw::DecodeMacRoman("Caf\x8E \xA5 \xD2Hi\xD3 \xDB"), QStringLiteral("Café • “Hi” €"));
    EXPECT_EQ(fw::DecodeFileText("Caf\x8E"), QStringLiteral("Café")); // not valid UTF-8
    EXPECT_EQ(fw::DecodeFileText("Caf\xC3\xA9"), QStringLiteral("Café")); // valid UTF-8
    EXPECT_EQ(fw::DecodeFileText("\xEF\xBB\xBFplain"), QStringLiteral("plain"));
}

TEST(ShowText, WritesMacRomanWhenItFitsElseUtf8AndEverythingRoundTrips)
{
    const QString roman = QStringLiteral("Café — ½?"); // "½" has no Mac Roman byte
    EXPECT_EQ(fw::EncodeShowText(QStringLiteral("Café")), QByteArray("Caf\x8E"));
    EXPECT_EQ(fw::EncodeShowText(roman), roman.toUtf8());
    const QString texts[] = {QStringLiteral("plain"), QStringLiteral("Ä Å ß ∞ π Ω ﬁ"), roman,
                             QStringLiteral("日本語 ✓"), QString(),
                             QStringLiteral("√©")}; // Mac Roman C3 A9 would read as UTF-8 "é"
    for (const QString& t : texts) EXPECT_EQ(fw::DecodeFileText(fw::EncodeShowText(t)), t) << t.toStdString();
    // Every Mac Roman byte decodes to a character that encodes back to it.
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
    QByteArray back;
    ASSERT_TRUE(fw::EncodeMacRoman(fw::DecodeMacRoman(all), back));
    EXPECT_EQ(back, all);
}

} // namespace

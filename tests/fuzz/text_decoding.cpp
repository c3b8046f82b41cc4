// Fuzz target: the text decoding of the console's files.
//
//  - Mac Roman is one byte per character both ways: any bytes decode and
//    encode back to themselves;
//  - a file's text (Mac Roman or UTF-8) written again and read back is the
//    same text, character for character (but for a leading U+FEFF);
//  - the lines of a text hold no line ends, and joined with LF they are the
//    text with its CR LF and CR made LF (less a final line end).
#include "platform/framework/macroman.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "text check failed: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const QString roman = fw::DecodeMacRoman(bytes);
    if (roman.size() != bytes.size()) fail("Mac Roman is not one character per byte");
    QByteArray again;
    if (!fw::EncodeMacRoman(roman, again) || again != bytes) fail("Mac Roman does not encode back");

    const QString text = fw::DecodeFileText(bytes);
    // A text that itself begins with U+FEFF (a file that began with two
    // byte-order marks) cannot be written without a byte-order mark and read
    // back whole: the reader drops a leading one. Left out of this check.
    if (!text.startsWith(QChar(0xFEFF)) && fw::DecodeFileText(fw::EncodeShowText(text)) != text)
        fail("a file's text does not survive a save and a load");

    const QStringList lines = fw::SplitLines(text);
    if (lines.isEmpty()) fail("no line at all");
    for (const QString& line : lines)
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n'))) fail("a line holds a line end");
    QString normal = text;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (normal.endsWith(QLatin1Char('\n'))) normal.chop(1);
    if (lines.join(QLatin1Char('\n')) != normal) fail("the lines are not the text");
    return 0;
}

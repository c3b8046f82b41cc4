/*
 * Converts between QString and file bytes that may be Mac Roman or UTF-8. Reading drops leading
 * byte-order marks, tries strict UTF-8 and falls back to Mac Roman, where each byte has a meaning.
 * Writing prefers Mac Roman and proves it by running the reader on the result, so a change to
 * DecodeFileText also changes which encoding EncodeShowText picks.
 */
#include "macroman.h"

#include <QHash>
#include <QStringDecoder>

namespace fw {

namespace {
// Unicode of the Mac Roman bytes 0x80..0xFF.
const char16_t kHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// Inverts kHigh once, on first use, so both directions share one table. ASCII is absent; callers
// handle it first.
const QHash<char16_t, char>& reverse()
{
    static const QHash<char16_t, char> map = [] {
        QHash<char16_t, char> m;
        for (int i = 0; i < 128; ++i) m.insert(kHigh[i], static_cast<char>(0x80 + i));
        return m;
    }();
    return map;
}
} // namespace

QString DecodeMacRoman(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        // Where char is signed, high bytes would be negative and pass the ASCII test. Example:
        // 0x8A gives index 10, U+00E4.
        const auto b = static_cast<unsigned char>(c);
        out.append(b < 0x80 ? QChar(b) : QChar(kHigh[b - 0x80]));
    }
    return out;
}

// On failure out keeps its old content. Characters outside the BMP fail, since neither surrogate
// is in the table.
bool EncodeMacRoman(const QString& text, QByteArray& out)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            bytes.append(static_cast<char>(u));
            continue;
        }
        const auto it = reverse().constFind(u);
        if (it == reverse().constEnd()) return false;
        bytes.append(*it);
    }
    out = bytes;
    return true;
}

QString DecodeFileText(const QByteArray& bytesIn)
{
    QByteArray bytes = bytesIn;
    // Every leading byte-order mark: a file saved by an editor that adds one
    // to a file that already has one.
    qsizetype marks = 0;
    while (QByteArrayView(bytes).sliced(marks).startsWith("\xEF\xBB\xBF")) marks += 3;
    bytes.remove(0, marks);
    bool ascii = true;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (!ascii) {
        // Stateless makes a sequence cut off at the end an error rather than state kept for a next
        // call.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // Decoding happens in this conversion to QString, so it must precede hasError().
        QString text = utf8(bytes);
        if (!utf8.hasError()) return text;
    }
    return DecodeMacRoman(bytes);
}

QStringList SplitLines(const QString& text)
{
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << current;
            current.clear();
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
        } else {
            current += c;
        }
    }
    // A final line break adds no extra line: "A\r\nB\n" gives A and B. Empty text still gives one
    // empty line.
    if (!current.isEmpty() || lines.isEmpty()) lines << current;
    return lines;
}

// Example: U+00C3 U+00A9 encodes to CC A9, which reads back as the single character U+0329, so
// UTF-8 is written.
QByteArray EncodeShowText(const QString& text)
{
    QByteArray out;
    // Mac Roman bytes that happen to form valid UTF-8 would read back as
    // UTF-8: such a text is written as UTF-8 instead.
    if (EncodeMacRoman(text, out) && DecodeFileText(out) == text) return out;
    return text.toUtf8();
}

} // namespace fw

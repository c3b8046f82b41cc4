#pragma once
// The console's text files: the old "Mac Roman" 8-bit encoding, the choice
// between it and UTF-8 for files the console writes and reads, and lines.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fw {

// Decodes Mac Roman bytes (bytes below 0x80 are ASCII).
QString DecodeMacRoman(const QByteArray& bytes);

// Encodes text as Mac Roman; returns false (and leaves out empty) when a
// character has no Mac Roman byte.
bool EncodeMacRoman(const QString& text, QByteArray& out);

// A file's text: UTF-8 when the bytes are valid UTF-8 and hold a non-ASCII
// byte, Mac Roman otherwise. Leading UTF-8 byte-order marks are dropped.
QString DecodeFileText(const QByteArray& bytes);

// A text file's lines, split at CR, LF or CR LF. A final line end closes the
// last line; an empty text is one empty line.
QStringList SplitLines(const QString& text);

// The bytes a file is written with: Mac Roman when every character fits,
// UTF-8 otherwise (never with a byte-order mark).
QByteArray EncodeShowText(const QString& text);

} // namespace fw

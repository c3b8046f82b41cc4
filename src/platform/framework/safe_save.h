#pragma once
// Writing a whole file so that a failed write never costs the old one.
#include <QByteArray>
#include <QString>

namespace fw {

// Replaces the file at path with bytes, through a temporary file that is
// renamed over the old one only when every byte reached it. Returns false
// (and, when error is given, the reason) when the file could not be written
// completely; the old file is then left as it was.
bool saveFileSafely(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace fw

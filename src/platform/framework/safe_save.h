#pragma once
// Writing a whole file so that a failed write never costs the old one.
#include <QByteArray>
#include <QString>

namespace fw {

// Replaces the file at path with bytes, through a temporary file that is
// renamed over the old one only when every byte reached the device; after
// the rename the folder is synced too, so that the new file outlasts a power
// cut. Returns false (and, when error is given, the reason) when the file
// could not be written completely, the old file then left as it was, or when
// the folder could not be synced (the new file is in place but may not last).
bool saveFileSafely(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace fw

#include "safe_save.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace fw {

namespace {
bool fail(QSaveFile& file, QString* error, const QString& why)
{
    file.cancelWriting();
    if (error) *error = why;
    return false;
}
} // namespace

bool saveFileSafely(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    // QSaveFile buffers small writes: a full disk shows only when the buffer
    // is flushed, and commit() would not report that flush. So the flush is
    // checked here, and the size of what is on disk, before the rename.
    if (file.write(bytes) != bytes.size()) return fail(file, error, file.errorString());
    if (!file.flush()) return fail(file, error, QString::fromLocal8Bit(std::strerror(errno)));
    // The data reaches the device before the rename; a device that cannot
    // sync (EINVAL, EROFS: no such thing for it) is not a failure.
    if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS)
        return fail(file, error, QString::fromLocal8Bit(std::strerror(errno)));
    if (file.size() != bytes.size())
        return fail(file, error, QStringLiteral("only %1 of %2 bytes were written").arg(file.size()).arg(bytes.size()));
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    const qint64 committed = QFileInfo(path).size();
    if (committed != bytes.size()) {
        if (error) *error = QStringLiteral("the file holds %1 of %2 bytes").arg(committed).arg(bytes.size());
        return false;
    }
    return true;
}

} // namespace fw

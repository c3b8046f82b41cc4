#include "safe_save.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace fw {

namespace {
bool fail(QSaveFile& file, QString* error, const QString& why)
{
    file.cancelWriting();
    if (error) *error = why;
    return false;
}

// Syncs the folder that holds the file at `path` (a link's target, which is
// the name the save replaced), so that the rename outlasts a power cut. A
// folder that cannot be opened for reading is left to the system; a device
// that cannot sync is no failure.
bool syncFolderOf(const QString& path, QString* error)
{
    const QString file = QFileInfo(path).canonicalFilePath();
    const QString folder = QFileInfo(file.isEmpty() ? path : file).absolutePath();
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    const int why = errno;
    ::close(fd);
    if (!synced && error) *error = QString::fromLocal8Bit(std::strerror(why));
    return synced;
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
    if (!syncFolderOf(path, error)) return false;
    const qint64 committed = QFileInfo(path).size();
    if (committed != bytes.size()) {
        if (error) *error = QStringLiteral("the file holds %1 of %2 bytes").arg(committed).arg(bytes.size());
        return false;
    }
    return true;
}

} // namespace fw

// Saving a file safely: after the new file has been renamed over the old one,
// the folder that holds the name is synced too, so that a power cut after the
// save reported success still finds the new file. The test program stands in
// for the system's fsync to see which files and folders are synced, and when.
#include "platform/framework/safe_save.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

struct Sync {
    QString path;      // what the descriptor names
    bool folder;
    QByteArray watched; // the watched file's bytes at that moment
};

std::mutex gMutex;
std::vector<Sync> gSyncs;
QString gWatched;          // a file whose bytes each sync records
bool gFolderSyncFails = false;

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

} // namespace

// The program's fsync: records the call, then syncs as the system does.
extern "C" int fsync(int fd)
{
    struct stat st {};
    const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    char target[4096];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    const QString path = n > 0 ? QString::fromLocal8Bit(target, static_cast<int>(n)) : QString();
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gSyncs.push_back({path, folder, gWatched.isEmpty() ? QByteArray() : bytesOf(gWatched)});
        if (folder && gFolderSyncFails) {
            errno = EIO;
            return -1;
        }
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

void startWatching(const QString& file)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gSyncs.clear();
    gWatched = file;
    gFolderSyncFails = false;
}

std::vector<Sync> syncs()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gSyncs;
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

TEST(SafeSave, TheFolderHoldingTheNewFileIsSyncedAfterTheRename)
{
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("real")));
    const QString folder = QFileInfo(home.path()).canonicalFilePath();
    const QString realFolder = folder + QStringLiteral("/real");
    struct Case {
        const char* what;
        QString saved;  // the path given to the save
        QString file;   // the file that ends up holding the bytes
        QString synced; // the folder whose entry changed
    };
    const Case cases[] = {
        {"a plain file", folder + QStringLiteral("/show.shw"), folder + QStringLiteral("/show.shw"), folder},
        {"a link to a file in another folder", folder + QStringLiteral("/link.shw"),
         realFolder + QStringLiteral("/target.shw"), realFolder},
    };
    ASSERT_TRUE(QFile::link(realFolder + QStringLiteral("/target.shw"), folder + QStringLiteral("/link.shw")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.file, "old");
        startWatching(c.file);
        QString error;
        ASSERT_TRUE(fw::saveFileSafely(c.saved, "new", &error)) << error.toStdString();
        EXPECT_EQ(bytesOf(c.file), "new");

        const std::vector<Sync> seen = syncs();
        bool fileSynced = false;
        bool folderSyncedAfterRename = false;
        for (const Sync& s : seen) {
            if (!s.folder && s.watched == "old") fileSynced = true; // the new data, before the rename
            if (s.folder && s.path == c.synced && s.watched == "new") folderSyncedAfterRename = true;
        }
        EXPECT_TRUE(fileSynced);
        EXPECT_TRUE(folderSyncedAfterRename) << "no sync of " << c.synced.toStdString() << " after the rename";
    }
}

TEST(SafeSave, AFolderThatCannotBeSyncedFailsTheSave)
{
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("show.shw"));
    write(path, "old");
    startWatching(path);
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gFolderSyncFails = true;
    }
    QString error;
    EXPECT_FALSE(fw::saveFileSafely(path, "new", &error));
    EXPECT_FALSE(error.isEmpty());
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gFolderSyncFails = false;
    }
}

} // namespace

// The private JACK server of the MIDI tests: it ends with the test process
// that started it, a test process that dies leaves nothing that keeps the
// next server from starting, and where the JACK tests must run, a server that
// cannot start fails them instead of skipping them.
#include "jack_fixture.h"
#include "wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

// Whether the process still runs (a zombie has ended).
bool running(qint64 pid)
{
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = stat.readAll();
    const qsizetype end = text.lastIndexOf(") ");
    return end < 0 || end + 2 >= text.size() || (text[end + 2] != 'Z' && text[end + 2] != 'X');
}

// The files a server has in /dev/shm under its name (sockets, semaphores).
std::string filesOf(const QString& server)
{
    return QDir(QStringLiteral("/dev/shm"))
        .entryList({QStringLiteral("*_") + server + QStringLiteral("_*")}, QDir::Files | QDir::System)
        .join(QLatin1Char(' '))
        .toStdString();
}

// The shared memory segments of JACK a process has mapped ("path inode").
QSet<QString> segmentsOf(qint64 pid)
{
    QSet<QString> out;
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() == 6 && f[5].startsWith("/dev/shm/jack-") && f[5] != "/dev/shm/jack-shm-registry")
            out << QString::fromUtf8(f[5] + ' ' + f[4]);
    }
    return out;
}

// Those of the segments that are still there (the same file, not a new one
// under the same name).
QStringList stillThere(const QSet<QString>& segments)
{
    QStringList out;
    for (const QString& s : segments) {
        const QStringList pathAndInode = s.split(QLatin1Char(' '));
        struct stat st {};
        if (::stat(pathAndInode[0].toLocal8Bit().constData(), &st) == 0 &&
            QString::number(st.st_ino) == pathAndInode[1])
            out << s;
    }
    return out;
}

} // namespace

// JACK's server registry has room for eight servers: ten test processes that
// die with their server up would fill it if each left its entry behind.
TEST(JackTestServer, TestProcessesThatAreKilledLeaveNoServerBehind)
{
    {
        JackServer probe;
        TV_REQUIRE_JACK(probe);
    }
    QStringList killed;
    QSet<QString> segments; // of the last server killed
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        QProcess holder;
        holder.start(QStringLiteral(TV_JACK_SERVER_HOLDER), QStringList());
        ASSERT_TRUE(holder.waitForStarted(5000));
        ASSERT_TRUE(tv::eventually([&holder] { return holder.canReadLine() || holder.state() == QProcess::NotRunning; },
                                   110000));
        const QList<QByteArray> words = holder.readLine().trimmed().split(' ');
        ASSERT_EQ(words.size(), 3) << words.join(' ').toStdString();
        ASSERT_EQ(words[0], "ready");
        const qint64 server = words[1].toLongLong();
        const QString name = QString::fromUtf8(words[2]);
        ASSERT_GT(server, 0);
        ASSERT_NE(filesOf(name), "");
        // The segments of a killed server are gone once the next one started.
        EXPECT_EQ(stillThere(segments).join(QLatin1Char(',')).toStdString(), "");
        if (round % 2 == 0) {
            // The test process alone is killed: its server stops as at the
            // end of a test, and leaves nothing behind.
            holder.kill();
            ASSERT_TRUE(holder.waitForFinished(5000));
            EXPECT_TRUE(tv::eventually([server] { return !running(server); }, 10000)) << "jackd " << server;
            EXPECT_EQ(filesOf(name), "");
        } else {
            // Both at once, as a time-out that kills the whole process tree:
            // what the server leaves goes when the next one starts.
            segments = segmentsOf(server);
            ASSERT_FALSE(segments.isEmpty());
            ::kill(static_cast<pid_t>(server), SIGKILL);
            holder.kill();
            ASSERT_TRUE(holder.waitForFinished(5000));
            EXPECT_TRUE(tv::eventually([server] { return !running(server); }, 10000)) << "jackd " << server;
            killed << name;
        }
    }
    JackServer after;
    EXPECT_TRUE(after.ok()) << after.reason().toStdString();
    for (const QString& name : killed) EXPECT_EQ(filesOf(name), "");
    EXPECT_EQ(stillThere(segments).join(QLatin1Char(',')).toStdString(), "");
}

// ./test.sh sets TARVELIN_REQUIRE_JACK where jackd is installed.
TEST(JackTestServer, WhereJackTestsMustRunAServerThatCannotStartFailsThem)
{
    const struct {
        bool required;
        int exitCode;
        const char* mark;
    } cases[] = {{false, 0, "[  SKIPPED ] CoreMidiJack."}, {true, 1, "[  FAILED  ] CoreMidiJack."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "required " << c.required);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), QStringLiteral("/nonexistent")); // no jackd to be found
        if (c.required)
            env.insert(QStringLiteral("TARVELIN_REQUIRE_JACK"), QStringLiteral("1"));
        else
            env.remove(QStringLiteral("TARVELIN_REQUIRE_JACK"));
        QProcess tests;
        tests.setProcessEnvironment(env);
        tests.setProcessChannelMode(QProcess::MergedChannels);
        tests.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=CoreMidiJack.DestinationReceivesTheBytesAJackClientSends")});
        ASSERT_TRUE(tests.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(tests.readAll());
        EXPECT_EQ(tests.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tests.exitCode(), c.exitCode) << output.toStdString();
        EXPECT_TRUE(output.contains(QLatin1String(c.mark))) << output.toStdString();
        EXPECT_TRUE(output.contains(QLatin1String("jackd is not installed"))) << output.toStdString();
    }
}

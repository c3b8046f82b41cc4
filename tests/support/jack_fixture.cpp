#include "jack_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <jack/jack.h>
#include <jack/metadata.h>
#include <jack/midiport.h>
#include <jack/uuid.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/sem.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void silent(const char*) {}

// Replaces libjack's message handlers for the whole process, so the failed connection attempts
// expected while jackd starts up do not clutter the test output.
void quiet()
{
    jack_set_error_function(silent);
    jack_set_info_function(silent);
}

// A client of the named server, or null.
jack_client_t* openClient(const QString& server, const char* name)
{
    // JackNoStartServer makes a failed connection return null instead of launching a server;
    // JackServerName tells libjack to read the extra server argument.
    jack_status_t status{};
    return jack_client_open(name, static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status,
                            server.toUtf8().constData());
}

const QString kServerPrefix = QStringLiteral("tvtest_");

// Whether the process still runs (a zombie has ended).
bool processRuns(pid_t pid)
{
    if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray text = stat.readAll();
    const qsizetype end = text.lastIndexOf(") ");
    return end < 0 || end + 2 >= text.size() || (text[end + 2] != 'Z' && text[end + 2] != 'X');
}

// JACK's server registry: a shared memory segment that holds one entry per
// running server (eight in all) and one per shared memory segment a server
// made, with the process that made it, guarded by a System V semaphore. A
// server that is killed keeps its entry and its segments (about 100 MB), and
// JACK takes an entry back only for a server of the same name; ours have
// names of their own, so eight killed test servers would keep every later
// one from starting ("Too many servers already active"). The layout is
// JACK's; its magic number and sizes are checked before anything is touched.
namespace registry {
constexpr key_t kLockKey = 0x282929;
constexpr std::uint32_t kMagic = 0x4a41434b; // "JACK"
constexpr int kServers = 8;
struct Server {
    pid_t pid;
    char name[260]; // "jack-UID:NAME:"
};
struct Header {
    std::uint32_t magic;
    std::uint16_t protocol;
    std::int32_t type;
    std::uint32_t size;
    std::uint32_t headerLength;
    std::uint32_t entryLength;
    Server server[kServers];
};
struct Segment {
    std::int16_t index;
    pid_t allocator;
    std::uint32_t size;
    char id[256]; // its name under /dev/shm
};
static_assert(sizeof(Header) == 2136 && sizeof(Segment) == 268);

bool lock(int semaphore, int change)
{
    sembuf op{0, static_cast<short>(change), SEM_UNDO};
    timespec timeout{5, 0};
    while (::semtimedop(semaphore, &op, 1, change < 0 ? &timeout : nullptr) != 0)
        if (errno != EINTR) return false;
    return true;
}

// Takes back the entries of our test servers whose process has ended, with
// the segments they made, and removes the other files those servers left in
// /dev/shm and /tmp. Running servers and other servers stay as they are.
void clearDeadTestServers()
{
    const int fd = ::shm_open("/jack-shm-registry", O_RDWR, 0);
    if (fd < 0) return; // no server ran since the machine started
    struct stat st {};
    const std::size_t size = ::fstat(fd, &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
    void* mapped = size >= sizeof(Header) ? ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                                          : MAP_FAILED;
    ::close(fd);
    if (mapped == MAP_FAILED) return;
    auto* header = static_cast<Header*>(mapped);
    const int semaphore = ::semget(kLockKey, 0, 0);
    QStringList dead;
    if (header->magic == kMagic && header->size == size && header->headerLength == sizeof(Header) &&
        header->entryLength == sizeof(Segment) && semaphore >= 0 && lock(semaphore, -1)) {
        const QByteArray prefix = "jack-" + QByteArray::number(::getuid()) + ':' + kServerPrefix.toUtf8();
        QList<pid_t> pids;
        for (Server& server : header->server) {
            const QByteArray name(server.name, static_cast<qsizetype>(::strnlen(server.name, sizeof server.name)));
            if (server.pid == 0 || !name.startsWith(prefix) || !name.endsWith(':') || processRuns(server.pid)) continue;
            dead << QString::fromUtf8(name.mid(name.indexOf(':') + 1).chopped(1));
            pids << server.pid;
            std::memset(&server, 0, sizeof server);
        }
        auto* segments = reinterpret_cast<Segment*>(static_cast<char*>(mapped) + sizeof(Header));
        const std::size_t count = (size - sizeof(Header)) / sizeof(Segment);
        for (std::size_t i = 0; i < count && !pids.isEmpty(); ++i) {
            Segment& segment = segments[i];
            if (segment.allocator == 0 || !pids.contains(segment.allocator)) continue;
            const std::string id(segment.id, ::strnlen(segment.id, sizeof segment.id));
            if (!id.empty()) ::shm_unlink(id.c_str());
            segment.allocator = 0;
            segment.size = 0;
            std::memset(segment.id, 0, sizeof segment.id);
        }
        lock(semaphore, 1);
    }
    ::munmap(mapped, size);

    QDir shm(QStringLiteral("/dev/shm"));
    const QString uid = QString::number(::getuid());
    for (const QString& name : dead) {
        const QStringList patterns{QStringLiteral("jack_%1_%2_*").arg(name, uid),
                                   QStringLiteral("jack_sem.%1_%2_*").arg(uid, name)};
        for (const QString& f : shm.entryList(patterns, QDir::Files | QDir::System)) shm.remove(f);
        QFile::remove(QStringLiteral("/tmp/%1.log").arg(name));
    }
}
} // namespace registry

} // namespace

JackServer::JackServer()
{
    quiet();
    static std::atomic<int> counter{0};
    name_ = kServerPrefix + QStringLiteral("%1_%2").arg(::getpid()).arg(counter++);
    const QString jackd = QStandardPaths::findExecutable(QStringLiteral("jackd"));
    if (jackd.isEmpty()) {
        reason_ = QStringLiteral("jackd is not installed");
        return;
    }
    // Take turns with the private servers of other test processes (bounded).
    const QByteArray lockPath = QByteArray("/tmp/tarvelin-jack-tests-") + QByteArray::number(::getuid()) + ".lock";
    lockFd_ = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) {
        reason_ = QStringLiteral("cannot open the lock file ") + QString::fromLocal8Bit(lockPath);
        return;
    }
    const QDeadlineTimer lockDeadline(100000);
    while (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        if (lockDeadline.hasExpired()) {
            reason_ = QStringLiteral("another test's JACK server kept the lock for 100 s");
            ::close(lockFd_);
            lockFd_ = -1;
            return;
        }
        QThread::msleep(20);
    }
    // A test server that died without ending cleanly (jackd killed) still
    // holds its entry in JACK's server registry.
    registry::clearDeadTestServers();
    log_ = QStringLiteral("/tmp/%1.log").arg(name_);
    process_.setProgram(jackd);
    // A generous client timeout and period: on a loaded machine a client that
    // misses a short cycle would otherwise be thrown out by the server.
    process_.setArguments({QStringLiteral("--no-realtime"), QStringLiteral("-t"), QStringLiteral("10000"),
                           QStringLiteral("-n"), name_, QStringLiteral("-d"), QStringLiteral("dummy"),
                           QStringLiteral("-r"), QStringLiteral("48000"), QStringLiteral("-p"),
                           QStringLiteral("1024")});
    process_.setStandardOutputFile(log_);
    process_.setStandardErrorFile(log_, QIODevice::Append);
    // The server ends with the test process, also when that is killed: it
    // is asked to stop (SIGTERM), so that it leaves JACK's server registry
    // and removes its files as at a normal stop. It keeps the lock until it
    // has ended, so the next test's server does not start beside it.
    const pid_t testProcess = ::getpid();
    const int lockFd = lockFd_;
    process_.setChildProcessModifier([testProcess, lockFd] {
        ::fcntl(lockFd, F_SETFD, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != testProcess) ::_exit(1); // the test process ended before that
    });
    process_.start();
    if (!process_.waitForStarted(3000)) {
        reason_ = QStringLiteral("jackd did not start: ") + process_.errorString();
        return;
    }
    ok_ = acceptsClients();
    if (!ok_) {
        QFile f(log_);
        const QString text = f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).trimmed() : QString();
        // jackd's errors come before its banner.
        reason_ = QStringLiteral("jackd did not accept clients within 5 s: ") + text.left(1000);
        stop();
        return;
    }
    qputenv("JACK_DEFAULT_SERVER", name_.toUtf8());
}

JackServer::~JackServer() { stop(); }

bool JackServer::acceptsClients()
{
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        if (jack_client_t* c = openClient(name_, "tv_probe")) {
            jack_client_close(c);
            return true;
        }
        if (process_.state() == QProcess::NotRunning || process_.waitForFinished(20)) return false;
    }
    return false;
}

void JackServer::stop()
{
    endProcess(3000);
    if (!log_.isEmpty()) QFile::remove(log_);
    // Semaphores of clients that outlived the server stay behind in /dev/shm;
    // the name is this server's alone.
    if (ok_) {
        QDir shm(QStringLiteral("/dev/shm"));
        for (const QString& f : shm.entryList({QStringLiteral("jack_sem.*_") + name_ + QStringLiteral("_*")}, QDir::Files | QDir::System))
            shm.remove(f);
    }
    if (lockFd_ >= 0) {
        ::close(lockFd_); // releases the lock
        lockFd_ = -1;
    }
}

// Connects a short-lived client for the query. An empty list can mean either no matching ports or
// no connection.
QStringList JackServer::midiPorts(bool outputs) const
{
    QStringList out;
    jack_client_t* c = openClient(name_, "tv_lister");
    if (!c) return out;
    // JACK returns a null-terminated array, or null when nothing matches; the names are copied
    // before it is freed.
    if (const char** ports = jack_get_ports(c, nullptr, JACK_DEFAULT_MIDI_TYPE, outputs ? JackPortIsOutput : JackPortIsInput)) {
        for (const char** p = ports; *p; ++p) out << QString::fromUtf8(*p);
        jack_free(ports);
    }
    jack_client_close(c);
    return out;
}

JackSender::JackSender(const QString& clientName, bool physical)
{
    quiet();
    jack_status_t status{};
    // No server name is passed, so libjack takes the one in JACK_DEFAULT_SERVER.
    client_ = jack_client_open(clientName.toUtf8().constData(), JackNoStartServer, &status);
    if (!client_) return;
    unsigned long flags = JackPortIsOutput | (physical ? JackPortIsPhysical : 0);
    port_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, flags, 0);
    // Registered before activation, because cycles begin with jack_activate and process() relies
    // on port_ being set.
    jack_set_process_callback(client_, &JackSender::process, this);
    if (!port_ || jack_activate(client_) != 0) {
        jack_client_close(client_);
        client_ = nullptr;
    }
}

JackSender::~JackSender()
{
    if (client_) jack_client_close(client_);
}

QString JackSender::portName() const { return port_ ? QString::fromUtf8(jack_port_name(port_)) : QString(); }

int JackSender::process(unsigned frames, void* arg)
{
    auto* self = static_cast<JackSender*>(arg);
    if (const int late = self->processDelayMs_.load(std::memory_order_relaxed)) QThread::msleep(late);
    void* buffer = jack_port_get_buffer(self->port_, frames);
    jack_midi_clear_buffer(buffer);
    // The test thread holds the lock only to queue an event; a cycle that
    // finds it taken sends on the next one.
    std::unique_lock<std::mutex> g(self->lock_, std::try_to_lock);
    while (g.owns_lock() && !self->pending_.empty()) {
        const QByteArray& e = self->pending_.front();
        if (jack_midi_event_write(buffer, 0, reinterpret_cast<const jack_midi_data_t*>(e.constData()),
                                  static_cast<size_t>(e.size())) != 0)
            break; // the buffer is full: the rest goes next cycle
        self->pending_.pop_front();
    }
    self->cycles_.fetch_add(1, std::memory_order_release);
    return 0;
}

bool JackSender::connectTo(const QString& fullPortName, int timeoutMs)
{
    if (!client_) return false;
    const QByteArray target = fullPortName.toUtf8();
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (jack_port_by_name(client_, target.constData())) {
            const int r = jack_connect(client_, jack_port_name(port_), target.constData());
            if (r != 0 && r != EEXIST) return false;
            return static_cast<bool>(waitUntilLive(fullPortName, static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1000))));
        }
        QThread::msleep(10);
    }
    return false;
}

::testing::AssertionResult JackSender::waitUntilLive(const QString& fullPortName, int timeoutMs)
{
    if (!client_) return ::testing::AssertionFailure() << "the sender has no JACK client";
    const QDeadlineTimer deadline(timeoutMs);
    const auto waitFor = [&deadline](auto&& condition) {
        while (!condition()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            QThread::msleep(1);
        }
        return true;
    };
    // The graph the server runs, as the clients see it in shared memory.
    if (!waitFor([&] { return isConnectedTo(fullPortName); }))
        return ::testing::AssertionFailure() << portName().toStdString() << " not connected to "
                                             << fullPortName.toStdString() << " after " << timeoutMs << " ms";
    // A cycle under way may have started before the switch: wait for the end
    // of that one and of the whole next one.
    const unsigned long seen = cycles_.load(std::memory_order_acquire);
    if (!waitFor([&] { return cycles_.load(std::memory_order_acquire) >= seen + 2; }))
        return ::testing::AssertionFailure() << portName().toStdString() << " ran no process cycle within "
                                             << timeoutMs << " ms";
    return ::testing::AssertionSuccess();
}

void JackSender::send(const QByteArray& event)
{
    std::lock_guard<std::mutex> g(lock_);
    pending_.push_back(event);
}

// An empty queue means the events were written to a port buffer, not that the receiver has handled
// them.
bool JackSender::flush(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        {
            // The inner scope frees the lock before the sleep; otherwise process() would keep
            // failing its try_lock and the queue would not drain.
            std::lock_guard<std::mutex> g(lock_);
            if (pending_.empty()) return true;
        }
        QThread::msleep(2);
    }
    return false;
}

bool JackSender::setPortProperty(const QString& key, const QString& value)
{
    if (!port_) return false;
    return jack_set_property(client_, jack_port_uuid(port_), key.toUtf8().constData(), value.toUtf8().constData(),
                             nullptr) == 0;
}

bool JackSender::setClientProperty(const QString& key, const QString& value)
{
    if (!client_) return false;
    // JACK hands out the client's UUID as allocated text, so it is parsed to the binary form
    // jack_set_property takes and freed whether or not parsing worked.
    char* text = jack_get_uuid_for_client_name(client_, jack_get_client_name(client_));
    if (!text) return false;
    jack_uuid_t uuid{};
    const bool parsed = jack_uuid_parse(text, &uuid) == 0;
    jack_free(text);
    return parsed && jack_set_property(client_, uuid, key.toUtf8().constData(), value.toUtf8().constData(),
                                       nullptr) == 0;
}

bool jackTestsRequired() { return qEnvironmentVariableIntValue("TARVELIN_REQUIRE_JACK") != 0; }

void JackServer::halt() { endProcess(5000); }

void JackServer::endProcess(int graceMs)
{
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(graceMs)) {
        process_.kill();
        process_.waitForFinished(2000);
    }
}

bool JackServer::restart()
{
    if (!ok_ || process_.state() != QProcess::NotRunning) return false;
    // The program, its arguments and its end with the test process stay as
    // they were set at the first start.
    process_.setStandardOutputFile(log_, QIODevice::Append);
    process_.setStandardErrorFile(log_, QIODevice::Append);
    process_.start();
    return process_.waitForStarted(3000) && acceptsClients();
}

bool JackSender::disconnectFrom(const QString& fullPortName)
{
    if (!client_) return false;
    return jack_disconnect(client_, jack_port_name(port_), fullPortName.toUtf8().constData()) == 0;
}

bool JackSender::isConnectedTo(const QString& fullPortName) const
{
    return port_ && jack_port_connected_to(port_, fullPortName.toUtf8().constData());
}

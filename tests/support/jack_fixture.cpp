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
#include <cstring>
#include <fcntl.h>
#include <csignal>
#include <sys/file.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

void silent(const char*) {}

void quiet()
{
    jack_set_error_function(silent);
    jack_set_info_function(silent);
}

// A client of the named server, or null.
jack_client_t* openClient(const QString& server, const char* name)
{
    jack_status_t status{};
    return jack_client_open(name, static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status,
                            server.toUtf8().constData());
}

} // namespace

JackServer::JackServer()
{
    quiet();
    static std::atomic<int> counter{0};
    name_ = QStringLiteral("tvtest_%1_%2").arg(::getpid()).arg(counter++);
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
    // The server ends with the test process, also when that is killed (a
    // timeout): a server left behind would hold its slot for later tests.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process_.start();
    if (!process_.waitForStarted(3000)) {
        reason_ = QStringLiteral("jackd did not start: ") + process_.errorString();
        return;
    }
    // Ready once a client can connect.
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        if (jack_client_t* c = openClient(name_, "tv_probe")) {
            jack_client_close(c);
            ok_ = true;
            break;
        }
        if (process_.state() == QProcess::NotRunning) break;
        QThread::msleep(20);
    }
    if (!ok_) {
        QFile f(log_);
        const QString text = f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).trimmed() : QString();
        reason_ = QStringLiteral("jackd did not accept clients within 5 s: ") + text.right(300);
        stop();
        return;
    }
    qputenv("JACK_DEFAULT_SERVER", name_.toUtf8());
}

JackServer::~JackServer() { stop(); }

void JackServer::stop()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished(2000);
        }
    }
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

QStringList JackServer::midiPorts(bool outputs) const
{
    QStringList out;
    jack_client_t* c = openClient(name_, "tv_lister");
    if (!c) return out;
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
    client_ = jack_client_open(clientName.toUtf8().constData(), JackNoStartServer, &status);
    if (!client_) return;
    unsigned long flags = JackPortIsOutput | (physical ? JackPortIsPhysical : 0);
    port_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, flags, 0);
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
    const QByteArray target = fullPortName.toUtf8();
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
    if (!waitFor([&] { return jack_port_connected_to(port_, target.constData()) > 0; }))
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

bool JackSender::flush(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        {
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
    char* text = jack_get_uuid_for_client_name(client_, jack_get_client_name(client_));
    if (!text) return false;
    jack_uuid_t uuid{};
    const bool parsed = jack_uuid_parse(text, &uuid) == 0;
    jack_free(text);
    return parsed && jack_set_property(client_, uuid, key.toUtf8().constData(), value.toUtf8().constData(),
                                       nullptr) == 0;
}

#include "dmx_emulator.h"

#include "platform/serial/serialport.h"

#include <QCoreApplication>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// How take() knows it has seen everything: the pseudo-terminal hands bytes
// from the slave to the master asynchronously (a kernel work item), so an
// empty master does not mean nothing is on its way. The emulator therefore
// keeps its own descriptor on the slave and writes a sync byte (0x00, which
// the console's text protocol never sends) through it. Bytes written to the
// slave reach the master in order, so once the reader has seen the sync byte,
// everything the console wrote before it has been read. Sync bytes are
// removed from the stream before it is split or recorded.

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kSyncByte = '\0';
constexpr size_t kMemorySize = 0x10000;

int BaudOfSpeed(speed_t speed)
{
    switch (speed) {
    case B50: return 50;
    case B75: return 75;
    case B110: return 110;
    case B134: return 134;
    case B150: return 150;
    case B200: return 200;
    case B300: return 300;
    case B600: return 600;
    case B1200: return 1200;
    case B1800: return 1800;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    case B460800: return 460800;
    case B921600: return 921600;
    default: return 0;
    }
}

void WriteAll(int fd, const char* data, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w > 0) {
            data += w;
            n -= size_t(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 100) <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return;
            continue;
        }
        return; // the other side is gone
    }
}

// A hexadecimal number (up to eight digits, either case); false when the
// token is not one.
bool ParseHex(const QByteArray& token, uint32_t& value)
{
    if (token.isEmpty() || token.size() > 8) return false;
    uint32_t v = 0;
    for (char c : token) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else return false;
        v = v * 16 + uint32_t(d);
    }
    value = v;
    return true;
}

} // namespace

DmxEmulator::DmxEmulator() : memory_(kMemorySize, 0), queryReply_("7730-K\r")
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) return;
    char name[128] = {};
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || ::ptsname_r(master_, name, sizeof name) != 0) {
        ::close(master_);
        master_ = -1;
        return;
    }
    slavePath_ = QString::fromLocal8Bit(name);

    // The master's termios calls act on the slave: make the line raw, so
    // bytes pass unchanged in both directions.
    termios t{};
    if (::tcgetattr(master_, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(master_, TCSANOW, &t);
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);

    // Our own hold on the slave: the master never sees a hang-up when the
    // console closes its port, and the sync byte goes in through it.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);

    if (::pipe2(wakeFd_, O_CLOEXEC | O_NONBLOCK) != 0) {
        wakeFd_[0] = wakeFd_[1] = -1;
        return;
    }
    thread_ = std::thread([this] { run(); });
}

DmxEmulator::~DmxEmulator()
{
    stopThread();
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    for (int& fd : wakeFd_)
        if (fd >= 0) ::close(fd);
}

void DmxEmulator::wake()
{
    if (wakeFd_[1] < 0) return;
    const char c = 1;
    [[maybe_unused]] ssize_t r = ::write(wakeFd_[1], &c, 1);
}

void DmxEmulator::stopThread()
{
    stop_ = true;
    wake();
    if (thread_.joinable()) thread_.join();
    {
        std::lock_guard lock(mu_);
        busy_ = false;
    }
    cv_.notify_all();
}

void DmxEmulator::run()
{
    // A device reads the line as the bytes come. Where the system allows it,
    // so does this thread, so that a loaded machine does not make it record
    // bytes at a speed set after they were sent.
    sched_param sp{};
    sp.sched_priority = 1;
    ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &sp);

    char buf[4096];
    bool masterUsable = true;
    while (!stop_) {
        pollfd fds[2] = {{masterUsable ? master_ : -1, short(paused_ ? 0 : POLLIN), 0},
                         {wakeFd_[0], POLLIN, 0}};
        const int r = ::poll(fds, 2, -1);
        if (r < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents) {
            char drain[64];
            while (::read(wakeFd_[0], drain, sizeof drain) > 0) {
            }
        }
        if (stop_) break;
        if (fds[0].revents & POLLNVAL) masterUsable = false;
        if (paused_ && (fds[0].revents & (POLLHUP | POLLERR))) {
            // Hung up while paused: poll would report it at once, forever.
            ::poll(nullptr, 0, 5);
            continue;
        }
        if (paused_ || !masterUsable || fds[0].revents == 0) continue;

        {
            std::lock_guard lock(mu_);
            busy_ = true;
        }
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
            termios t{};
            const int baud = ::tcgetattr(master_, &t) == 0 ? BaudOfSpeed(::cfgetospeed(&t)) : 0;
            std::lock_guard lock(mu_);
            feed(buf, size_t(n), baud);
            busy_ = false;
        } else {
            std::lock_guard lock(mu_);
            busy_ = false;
            // Nothing to read although poll said so: the slave side is hung
            // up for good. Stop watching the master, never spin on it.
            if (n == 0 || (errno != EAGAIN && errno != EINTR)) masterUsable = false;
        }
        cv_.notify_all();
    }
}

// Called with mu_ held.
void DmxEmulator::feed(const char* data, size_t n, int baud)
{
    for (size_t i = 0; i < n; ++i) {
        if (data[i] == kSyncByte) {
            ++syncSeen_;
            continue;
        }
        raw_.append(data[i]);
        pending_.append(data[i]);
    }

    for (;;) {
        if (pending_.isEmpty()) break;
        Command cmd;
        cmd.baud = baud;
        // The interface's set-up commands come without a terminator.
        if (pending_.startsWith("B 3")) {
            cmd.text = "B 3";
            pending_.remove(0, 3);
        } else if (pending_.startsWith('*')) {
            cmd.text = "*";
            pending_.remove(0, 1);
        } else {
            const qsizetype cr = pending_.indexOf('\r');
            if (cr < 0) break;
            cmd.text = pending_.left(cr);
            cmd.terminated = true;
            pending_.remove(0, cr + 1);
            apply(cmd.text);
        }
        commands_.push_back(std::move(cmd));
    }
}

// Called with mu_ held.
void DmxEmulator::apply(const QByteArray& cmd)
{
    const QList<QByteArray> words = cmd.simplified().split(' ');
    if (words.isEmpty()) return;
    if (words[0] == "I" && words.size() == 1) {
        if (master_ >= 0) WriteAll(master_, queryReply_.constData(), size_t(queryReply_.size()));
        return;
    }
    if (words[0] != "W" || words.size() < 2) return;
    uint32_t address = 0;
    if (!ParseHex(words[1], address)) return;
    for (qsizetype i = 2; i < words.size(); ++i, ++address) {
        uint32_t value = 0;
        if (!ParseHex(words[i], value) || value > 0xFF) continue;
        if (address >= kMemorySize) break;
        memory_[address] = uint8_t(value);
    }
}

bool DmxEmulator::masterIdle() const
{
    if (master_ < 0 || stop_) return true;
    int unread = 0;
    if (::ioctl(master_, FIONREAD, &unread) != 0) unread = 0;
    return unread == 0;
}

void DmxEmulator::pumpEvents()
{
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::vector<DmxEmulator::Command> DmxEmulator::take(int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    // Done after a few rounds in a row in which the event loop ran, a sync
    // byte went through and no byte of the console's came in: each step of
    // the port's hand-over (write notifier, bytesWritten, the next item) takes
    // at most one round.
    int quietRounds = 0;
    while (quietRounds < 3 && Clock::now() < deadline && !stop_ && slave_ >= 0) {
        size_t rawBefore;
        {
            std::lock_guard lock(mu_);
            rawBefore = size_t(raw_.size());
        }
        // What the port writes now counts for this round, even if the reader
        // has it before the sync byte goes out.
        pumpEvents();
        uint64_t target;
        {
            std::lock_guard lock(mu_);
            target = syncSent_ + 1;
        }
        const char sync = kSyncByte;
        if (::write(slave_, &sync, 1) != 1) {
            // The line is full (the reader is paused or behind): not idle.
            quietRounds = 0;
            std::unique_lock lock(mu_);
            cv_.wait_for(lock, std::chrono::milliseconds(1));
            continue;
        }
        {
            std::lock_guard lock(mu_);
            syncSent_ = target;
        }
        // Wait for the sync byte, running the event loop so that the port
        // keeps writing what it still holds.
        bool synced = false;
        while (Clock::now() < deadline && !stop_) {
            {
                std::unique_lock lock(mu_);
                synced = cv_.wait_for(lock, std::chrono::milliseconds(1),
                                      [&] { return syncSeen_ >= target && !busy_; });
            }
            if (synced && masterIdle()) break;
            synced = false;
            pumpEvents();
        }
        if (!synced) {
            quietRounds = 0;
            continue;
        }
        // A port of the console that still holds something (a frame that
        // waits for the line) will write it: not quiet yet.
        const bool holding = serial::SerialPort::AnyWaiting();
        std::lock_guard lock(mu_);
        quietRounds = size_t(raw_.size()) == rawBefore && !holding ? quietRounds + 1 : 0;
    }
    std::lock_guard lock(mu_);
    std::vector<Command> out;
    out.swap(commands_);
    return out;
}

bool DmxEmulator::waitFor(size_t n, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        {
            std::unique_lock lock(mu_);
            if (commands_.size() >= n) return true;
            if (Clock::now() >= deadline) return false;
            cv_.wait_for(lock, std::chrono::milliseconds(2), [&] { return commands_.size() >= n; });
            if (commands_.size() >= n) return true;
        }
        pumpEvents();
    }
}

std::vector<DmxEmulator::Command> DmxEmulator::peek() const
{
    std::lock_guard lock(mu_);
    return commands_;
}

QByteArray DmxEmulator::raw() const
{
    std::lock_guard lock(mu_);
    return raw_;
}

uint8_t DmxEmulator::byte(int address) const
{
    std::lock_guard lock(mu_);
    if (address < 0 || size_t(address) >= memory_.size()) return 0;
    return memory_[size_t(address)];
}

std::vector<int> DmxEmulator::livePage(int count) const
{
    std::lock_guard lock(mu_);
    const size_t n = std::min(size_t(std::max(count, 0)), memory_.size());
    return std::vector<int>(memory_.begin(), memory_.begin() + std::ptrdiff_t(n));
}

void DmxEmulator::setQueryReply(const QByteArray& reply)
{
    std::lock_guard lock(mu_);
    queryReply_ = reply;
}

void DmxEmulator::send(const QByteArray& bytes)
{
    std::lock_guard lock(mu_);
    if (master_ >= 0 && !stop_) WriteAll(master_, bytes.constData(), size_t(bytes.size()));
}

void DmxEmulator::pauseReading(bool paused)
{
    paused_ = paused;
    wake();
}

bool DmxEmulator::failWrites(bool fail)
{
    // N_NULL (27) refuses reads and writes and reports nothing to poll;
    // N_TTY (0) is the ordinary discipline.
    int discipline = fail ? 27 : 0;
    return slave_ >= 0 && ::ioctl(slave_, TIOCSETD, &discipline) == 0;
}

void DmxEmulator::closeMaster()
{
    stopThread();
    std::lock_guard lock(mu_);
    if (master_ >= 0) ::close(master_);
    master_ = -1;
    if (slave_ >= 0) ::close(slave_);
    slave_ = -1;
}

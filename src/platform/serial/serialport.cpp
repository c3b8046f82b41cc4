#include "platform/serial/serialport.h"

#include "platform/framework/ticks.h"

#include <QSerialPort>
#include <QSerialPortInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace serial {

namespace {

// While items wait because the line is busy, look again this often.
constexpr int kRetryMs = 4;
// After the last byte should have left the line, give the other end this
// long before anything else (a speed switch) happens.
constexpr int kDrainMarginMs = 20;
constexpr qint64 kDrainMarginNs = qint64(kDrainMarginMs) * 1000000;
// A speed switch that is due this soon is waited for on the spot, so that
// an ordinary set-up is complete when the call that asked for it returns.
constexpr qint64 kSwitchWaitInPlaceNs = 50 * 1000000LL;
// Where frames are paced by estimate, the frames handed over may run ahead of
// the line's estimated time by this much, so that a burst that the reader
// takes at once loses nothing. The estimate cannot see a reader that stalls:
// frames go on being handed over at the line's rate until the driver's
// buffer is full (a pseudo-terminal holds about 22 KiB: 14 frames of 512
// addresses at full level, more at lower levels), and that reader finds
// those old frames before the newest.
constexpr qint64 kFrameLeadNs = 100 * 1000000LL;

std::vector<const SerialPort*>& Ports()
{
    static std::vector<const SerialPort*> ports;
    return ports;
}

qint64 NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The clock the line's estimates run on: the steady clock, plus, where the
// program's ticks are advanced by hand (tests), the time those ticks stand
// for, so that the line has had the time the console thinks has passed.
qint64 LineNowNs()
{
    static qint64 handNs = 0;
    static std::int64_t lastTicks = 0;
    static bool counting = false;
    if (fw::TicksReplaced()) {
        const std::int64_t ticks = fw::Ticks();
        if (counting && ticks > lastTicks) handNs += qint64(ticks - lastTicks) * 1000000000LL / 60;
        lastTicks = ticks;
        counting = true;
    } else {
        counting = false;
    }
    return NowNs() + handNs;
}

// Bytes the kernel still holds for transmission. A pseudo-terminal always
// reports 0 here; a real port reports what is still in the UART's queue.
int KernelOutQueue(int fd)
{
    if (fd < 0) return 0;
    int n = 0;
    if (::ioctl(fd, TIOCOUTQ, &n) != 0) return 0;
    return std::max(n, 0);
}

// True when the device behind fd has gone: hung up (a pseudo-terminal whose
// other side closed, an unplugged adapter) or unusable.
bool DeviceGone(int fd)
{
    if (fd < 0) return true;
    pollfd p{fd, POLLOUT, 0};
    int r;
    do {
        r = ::poll(&p, 1, 0);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return true;
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// True for the slave side of a pseudo-terminal (Unix98 ptys: majors 136..143).
bool IsPseudoTerminal(int fd)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    const unsigned m = major(st.st_rdev);
    return m >= 136 && m <= 143;
}

// Time the line needs for n bytes at baud bit/s (start, 8 data, stop bit).
qint64 LineNs(qsizetype n, int baud)
{
    return baud > 0 ? qint64(n) * 10 * 1000000000LL / baud : 0;
}

} // namespace

QStringList SystemPorts()
{
    QStringList ports;
    const QString named = QString::fromLocal8Bit(qgetenv("TARVELIN_SERIAL_PORTS"));
    for (const QString& path : named.split(u':', Qt::SkipEmptyParts))
        if (!ports.contains(path)) ports << path;

    QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    std::sort(infos.begin(), infos.end(), [](const QSerialPortInfo& a, const QSerialPortInfo& b) {
        return a.systemLocation() < b.systemLocation();
    });
    for (const QSerialPortInfo& info : infos) {
        const QString path = info.systemLocation();
        if (!path.isEmpty() && !ports.contains(path)) ports << path;
    }
    return ports;
}

int BaudOfSetting(int setting)
{
    static constexpr int kBauds[] = {300,   600,   1200,  1800,  2400,  3600,  4800,   7200,
                                     9600,  14400, 19200, 28800, 38400, 57600, 115200, 230400};
    if (setting < 0 || setting >= int(std::size(kBauds))) return 0;
    return kBauds[setting];
}

SerialPort::SerialPort(QObject* parent)
    : QObject(parent), port_(new QSerialPort(this)), pumpTimer_(new QTimer(this))
{
    pumpTimer_->setSingleShot(true);
    pumpTimer_->setTimerType(Qt::PreciseTimer);
    connect(pumpTimer_, &QTimer::timeout, this, &SerialPort::pump);
    connect(port_, &QSerialPort::readyRead, this, &SerialPort::DataAvailable);
    Ports().push_back(this);
    connect(port_, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) { onError(int(error)); });
}

SerialPort::~SerialPort()
{
    Close();
    std::erase(Ports(), this);
}

bool SerialPort::AnyWaiting()
{
    return std::any_of(Ports().begin(), Ports().end(),
                       [](const SerialPort* p) { return p->IsOpen() && !p->queue_.empty(); });
}

void SerialPort::SetPortIndex(int index)
{
    index_ = index < 0 ? -1 : index;
}

int SerialPort::PortIndex() const
{
    return index_;
}

QString SerialPort::PortPath() const
{
    if (index_ < 0) return {};
    return SystemPorts().value(index_);
}

QString SerialPort::DevicePath() const
{
    return devicePath_;
}

void SerialPort::SetSpeedSetting(int setting)
{
    if (BaudOfSetting(setting) == 0) return;
    speedSetting_ = setting;
    if (IsOpen()) port_->setBaudRate(BaudOfSetting(setting));
}

int SerialPort::SpeedSetting() const
{
    return speedSetting_;
}

bool SerialPort::Open()
{
    if (port_->isOpen()) Close();
    const QString path = PortPath();
    if (path.isEmpty()) return false;

    port_->setPortName(path);
    port_->setBaudRate(BaudOfSetting(speedSetting_));
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    if (!port_->open(QIODevice::ReadWrite)) return false;

    ++generation_;
    dead_ = false;
    devicePath_ = path;
    lineFreeAtNs_ = LineNowNs();
    frameGateNs_ = 0;
    lastItemNs_ = 0;
    switchDueNs_ = 0;
    queueReadable_ = !IsPseudoTerminal(port_->handle());
    return true;
}

void SerialPort::Close()
{
    queue_.clear();
    pumpTimer_->stop();
    switchDueNs_ = 0;
    ++generation_;
    dead_ = false;
    if (port_->isOpen()) port_->close();
}

bool SerialPort::IsOpen() const
{
    return port_->isOpen() && !dead_;
}

void SerialPort::Write(const QByteArray& text)
{
    if (!IsOpen() || text.isEmpty()) return;
    queue_.push_back(Item{text, Kind::Command, 0, {}});
    pump();
}

void SerialPort::WriteFrame(const QByteArray& frame)
{
    if (!IsOpen() || frame.isEmpty()) return;
    // Only frames still waiting here are replaced; whatever was handed to
    // the driver already, in part or whole, is on its way.
    std::erase_if(queue_, [](const Item& item) { return item.kind == Kind::Frame && item.done == 0; });
    queue_.push_back(Item{frame, Kind::Frame, 0, {}});
    pump();
}

void SerialPort::DropWaitingFrames()
{
    std::erase_if(queue_, [](const Item& item) { return item.kind == Kind::Frame && item.done == 0; });
}

void SerialPort::SwitchSpeedWhenSent(int setting, const QList<QByteArray>& then)
{
    if (!IsOpen() || BaudOfSetting(setting) == 0) return;
    Item item;
    item.kind = Kind::Switch;
    item.setting = setting;
    item.then = then;
    queue_.push_back(std::move(item));
    pump();
}

bool SerialPort::SwitchPending() const
{
    return std::any_of(queue_.begin(), queue_.end(), [](const Item& item) { return item.kind == Kind::Switch; });
}

void SerialPort::pump()
{
    if (!IsOpen()) {
        queue_.clear();
        return;
    }
    const int fd = port_->handle();
    bool switched = false;
    qint64 waitNs = -1; // look again after this long; -1: the usual retry
    while (!queue_.empty()) {
        // One item at a time goes to the driver: only when the kernel's queue
        // is empty is the next handed over, so a frame never waits behind a
        // backlog of older frames.
        if (KernelOutQueue(fd) > 0) break;
        const qint64 now = LineNowNs();
        Item& front = queue_.front();

        if (front.kind == Kind::Switch) {
            // Everything before it has been handed to the driver. It has its
            // time on the line at the old speed before the speed changes:
            // the last item's own time (and, where the estimate holds, the
            // line's), plus a margin for the other end.
            if (switchDueNs_ == 0) {
                switchDueNs_ = queueReadable_ ? std::max(now + lastItemNs_, lineFreeAtNs_)
                                              : std::max(now, frameGateNs_) + lastItemNs_;
                switchDueNs_ += kDrainMarginNs;
            }
            if (now < switchDueNs_) {
                if (switchDueNs_ - now > kSwitchWaitInPlaceNs) {
                    waitNs = switchDueNs_ - now;
                    break;
                }
                QThread::usleep(static_cast<unsigned long>((switchDueNs_ - now) / 1000));
                continue;
            }
            Item item = std::move(front);
            queue_.pop_front();
            switchDueNs_ = 0;
            speedSetting_ = item.setting;
            port_->setBaudRate(BaudOfSetting(item.setting));
            for (auto it = item.then.crbegin(); it != item.then.crend(); ++it)
                if (!it->isEmpty()) queue_.push_front(Item{*it, Kind::Command, 0, {}});
            lineFreeAtNs_ = LineNowNs();
            switched = true;
            continue;
        }

        if (!front.handed) {
            // Where the driver's queue cannot be read, frames are paced by
            // the line's estimated time: a frame waits while the frames
            // before it would keep the line busy beyond the allowed lead.
            if (front.kind == Kind::Frame && !queueReadable_ && now + kFrameLeadNs < frameGateNs_) {
                waitNs = frameGateNs_ - kFrameLeadNs - now;
                break;
            }
            front.handed = true;
            const qint64 own = LineNs(front.bytes.size(), BaudOfSetting(speedSetting_));
            lineFreeAtNs_ = std::max(lineFreeAtNs_, now) + own;
            lastItemNs_ = own;
            if (front.kind == Kind::Frame) frameGateNs_ = std::max(frameGateNs_, now) + own;
        }

        // The bytes go to the driver directly. What it does not take now
        // stays at the front and goes when there is room; any error but a
        // full buffer means the device cannot take the output any more,
        // hung up or not, and is handled as a lost device.
        const ssize_t taken =
            ::write(fd, front.bytes.constData() + front.done, size_t(front.bytes.size() - front.done));
        if (taken < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            lose();
            return;
        }
        front.done += taken;
        if (front.done < front.bytes.size()) break;
        queue_.pop_front();
    }
    if (!queue_.empty()) {
        const int ms = waitNs < 0 ? kRetryMs : int((waitNs + 999999) / 1000000);
        pumpTimer_->start(ms);
    }
    if (switched) emit SpeedSwitched();
}

void SerialPort::Drain(int timeoutMs)
{
    if (!IsOpen()) return;
    const qint64 deadline = NowNs() + qint64(std::max(timeoutMs, 0)) * 1000000;
    auto remainingMs = [&]() { return int(std::max<qint64>(0, (deadline - NowNs()) / 1000000)); };

    for (;;) {
        pump();
        if (!IsOpen()) return;
        if (queue_.empty() && KernelOutQueue(port_->handle()) == 0) break;
        const int left = remainingMs();
        if (left <= 0) return;
        QThread::msleep(std::min(left, 2));
    }

    // The driver has taken everything; wait out its transmission at the
    // current speed, so the other end has it before anything changes.
    const qint64 wait = std::min(deadline - NowNs(), lineFreeAtNs_ + kDrainMarginNs - LineNowNs());
    if (wait > 0) QThread::usleep(static_cast<unsigned long>(wait / 1000));
}

QByteArray SerialPort::ReadAll()
{
    if (!port_->isOpen()) return {};
    return port_->readAll();
}

void SerialPort::onError(int error)
{
    switch (error) {
    case QSerialPort::ResourceError:
    case QSerialPort::WriteError:
    case QSerialPort::ReadError:
        break;
    default:
        return;
    }
    if (!port_->isOpen() || dead_) return;
    if (!DeviceGone(port_->handle())) {
        // Nothing is written through QSerialPort (see pump), so this comes
        // from its reading side, which goes on.
        port_->clearError();
        return;
    }
    lose();
}

void SerialPort::lose()
{
    if (dead_) return;
    // The device is gone. From now on everything is dropped; the port is
    // closed once the call that found it out has returned.
    dead_ = true;
    queue_.clear();
    pumpTimer_->stop();
    const quint64 generation = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, generation]() {
            if (generation != generation_ || !dead_) return;
            Close();
            emit DeviceLost();
        },
        Qt::QueuedConnection);
}

} // namespace serial

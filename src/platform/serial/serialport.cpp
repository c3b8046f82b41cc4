#include "platform/serial/serialport.h"

#include <QSerialPort>
#include <QSerialPortInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>

namespace serial {

namespace {

// While items wait because the line is busy, look again this often.
constexpr int kRetryMs = 4;
// After the last byte should have left the line, give the other end this
// long before anything else (a speed switch) happens.
constexpr int kDrainMarginMs = 20;

qint64 NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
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
    connect(pumpTimer_, &QTimer::timeout, this, &SerialPort::pump);
    // bytesWritten is emitted from inside QSerialPort's own write path (even
    // from flush()), so the next item is handed over from the timer, never
    // nested in that signal.
    connect(port_, &QSerialPort::bytesWritten, this, [this](qint64) {
        if (!queue_.empty()) pumpTimer_->start(0);
    });
    connect(port_, &QSerialPort::readyRead, this, &SerialPort::DataAvailable);
    connect(port_, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) { onError(int(error)); });
}

SerialPort::~SerialPort()
{
    Close();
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
    lineFreeAtNs_ = NowNs();
    return true;
}

void SerialPort::Close()
{
    queue_.clear();
    pumpTimer_->stop();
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
    queue_.push_back({text, false});
    pump();
}

void SerialPort::WriteFrame(const QByteArray& frame)
{
    if (!IsOpen() || frame.isEmpty()) return;
    // Only frames still waiting here are replaced; whatever was handed to
    // the port already is on its way.
    std::erase_if(queue_, [](const Item& item) { return item.frame; });
    queue_.push_back({frame, true});
    pump();
}

void SerialPort::pump()
{
    if (!IsOpen()) {
        queue_.clear();
        return;
    }
    while (!queue_.empty()) {
        // One item at a time goes to the driver: only when the previous one
        // has left QSerialPort and the kernel's queue is the next handed over,
        // so a frame never waits behind a backlog of older frames.
        if (port_->bytesToWrite() > 0 || KernelOutQueue(port_->handle()) > 0) break;
        Item item = std::move(queue_.front());
        queue_.pop_front();
        const int baud = BaudOfSetting(speedSetting_);
        const qint64 now = NowNs();
        lineFreeAtNs_ = std::max(lineFreeAtNs_, now) + qint64(item.bytes.size()) * 10 * 1000000000LL / baud;
        port_->write(item.bytes);
        port_->flush();
        if (!IsOpen()) {
            queue_.clear();
            return;
        }
    }
    if (!queue_.empty() && !pumpTimer_->isActive()) pumpTimer_->start(kRetryMs);
}

void SerialPort::Drain(int timeoutMs)
{
    if (!IsOpen()) return;
    const qint64 deadline = NowNs() + qint64(std::max(timeoutMs, 0)) * 1000000;
    auto remainingMs = [&]() { return int(std::max<qint64>(0, (deadline - NowNs()) / 1000000)); };

    for (;;) {
        pump();
        if (!IsOpen()) return;
        const bool held = port_->bytesToWrite() > 0;
        if (queue_.empty() && !held && KernelOutQueue(port_->handle()) == 0) break;
        const int left = remainingMs();
        if (left <= 0) return;
        if (held)
            port_->waitForBytesWritten(std::min(left, 50));
        else
            QThread::msleep(std::min(left, 2));
        if (!IsOpen()) return;
    }

    // The driver has taken everything; wait out its transmission at the
    // current speed, so the other end has it before anything changes.
    const qint64 until = std::min(deadline, lineFreeAtNs_ + qint64(kDrainMarginMs) * 1000000);
    const qint64 wait = until - NowNs();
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
        // A full output buffer (EAGAIN) is reported as ResourceError too; the
        // bytes stay in QSerialPort's buffer and go out when there is room.
        port_->clearError();
        return;
    }
    // The device vanished. From now on everything is dropped; the port is
    // closed once QSerialPort has left the call that reported the error.
    dead_ = true;
    queue_.clear();
    pumpTimer_->stop();
    const quint64 generation = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, generation]() {
            if (generation == generation_ && dead_) Close();
        },
        Qt::QueuedConnection);
}

} // namespace serial

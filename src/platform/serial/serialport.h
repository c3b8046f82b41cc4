#pragma once
// The console's serial port: the system's list of ports and one port object
// over QSerialPort, with the settings of the old framework given as positions
// in its lists of standard values.
#include <QByteArray>
#include <QObject>
#include <QList>
#include <QStringList>
#include <deque>

class QSerialPort;
class QTimer;

namespace serial {

// The system's list of serial ports: first every device path named in the
// environment variable TARVELIN_SERIAL_PORTS (separated by ":"), then
// QSerialPortInfo::availablePorts() sorted by system location (paths already
// named are not repeated).
QStringList SystemPorts();

// Speed setting positions: 0:300 1:600 2:1200 3:1800 4:2400 5:3600 6:4800
// 7:7200 8:9600 9:14400 10:19200 11:28800 12:38400 13:57600 14:115200
// 15:230400. Returns 0 for positions outside the list.
int BaudOfSetting(int setting);

class SerialPort : public QObject {
    Q_OBJECT
public:
    explicit SerialPort(QObject* parent = nullptr);
    ~SerialPort() override;

    // Which port: an index into SystemPorts(), -1 = none chosen.
    void SetPortIndex(int index);
    int PortIndex() const;
    QString PortPath() const;               // empty when none
    // The device the port was last opened on; kept after it closed or was
    // lost, when the index may name another device.
    QString DevicePath() const;

    // Settings as positions (see BaudOfSetting). Data bits setting 3 = 8 bits,
    // parity 0 = none, stop bits 0 = one. No flow control ever.
    void SetSpeedSetting(int setting);      // applies at once when open
    int SpeedSetting() const;

    bool Open();                            // false when it cannot be opened
    void Close();
    bool IsOpen() const;

    // Every command is sent, in order. A write on a closed or vanished port
    // is dropped quietly. A write the device refuses (any error but a full
    // buffer) is handled as a vanished device: DeviceLost follows.
    void Write(const QByteArray& text);
    // A live output frame. At most one frame waits behind what is being sent;
    // a newer frame replaces a waiting one.
    void WriteFrame(const QByteArray& frame);
    // Push everything queued onto the line and wait until it has been
    // transmitted at the current speed (bounded: never hangs on a dead port).
    void Drain(int timeoutMs = 1000);

    // Live frames still waiting here (not yet handed to the driver) are
    // dropped.
    void DropWaitingFrames();
    // A speed change in the stream: everything written so far goes out at
    // the current speed; once the last of it has been handed to the driver
    // and has had its time on the line, the speed changes to `setting` and
    // `then` is written first, one command each. What is written meanwhile
    // waits behind it (a newer frame still replaces a waiting one). There is
    // no time limit and the event loop keeps running; closing the port or
    // losing the device abandons the change. SpeedSwitched follows it.
    void SwitchSpeedWhenSent(int setting, const QList<QByteArray>& then);
    bool SwitchPending() const;

    // Whether any port of this program holds items it has not yet handed to
    // the driver (frames waiting for the line, commands behind them): for
    // tools in the same process that wait until the output has gone.
    static bool AnyWaiting();

    QByteArray ReadAll();                   // everything received and pending

signals:
    void DataAvailable();
    // A speed change asked for with SwitchSpeedWhenSent took place.
    void SpeedSwitched();
    // The device vanished or refuses the output; the port has been closed.
    void DeviceLost();

private:
    void pump();
    void onError(int error);
    void lose();
    enum class Kind { Command, Frame, Switch };
    struct Item {
        QByteArray bytes;
        Kind kind = Kind::Command;
        int setting = 0;                  // Switch: the new speed setting
        QList<QByteArray> then;           // Switch: written first after it
        bool handed = false;              // its line time is counted
        qsizetype done = 0;               // bytes already taken by the driver
    };
    QSerialPort* port_;
    QTimer* pumpTimer_;
    std::deque<Item> queue_;
    int index_ = -1;
    QString devicePath_;
    int speedSetting_ = 8;
    bool dead_ = false;          // the device vanished; closing is pending
    quint64 generation_ = 0;     // counts opens and closes
    qint64 lineFreeAtNs_ = 0;    // steady clock: when the line has sent all handed over
    // The kernel's output queue can be read (a real port); a pseudo-terminal
    // always reports it empty, so there frames are paced by estimate.
    bool queueReadable_ = true;
    qint64 frameGateNs_ = 0;     // no frame is handed over before this (estimate)
    qint64 lastItemNs_ = 0;      // line time of the last item handed over
    qint64 switchDueNs_ = 0;     // a waiting speed switch may take place then; 0 = not known yet
};

} // namespace serial

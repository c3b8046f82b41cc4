// The serial port against the emulated DMX interface: what arrives on the
// line is what a device would get.
#include "platform/serial/serialport.h"

#include "dmx_emulator.h"
#include "wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPortInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

class PortsVariable {
public:
    explicit PortsVariable(const QByteArray& value)
        : had_(qEnvironmentVariableIsSet(kName)), old_(qgetenv(kName))
    {
        qputenv(kName, value);
    }
    ~PortsVariable()
    {
        if (had_)
            qputenv(kName, old_);
        else
            qunsetenv(kName);
    }

private:
    static constexpr const char* kName = "TARVELIN_SERIAL_PORTS";
    bool had_;
    QByteArray old_;
};

QByteArray Hex(int v)
{
    return QByteArray::number(v, 16).toUpper();
}

// A live frame of `count` values; the first two carry the sequence number,
// so a received frame tells which one it was.
std::vector<int> FrameValues(int seq, int count)
{
    std::vector<int> v(static_cast<size_t>(count));
    for (int j = 0; j < count; ++j) v[size_t(j)] = (seq * 7 + j) & 0xFF;
    v[0] = (seq >> 8) & 0xFF;
    v[1] = seq & 0xFF;
    return v;
}

QByteArray Frame(int seq, int count = 512)
{
    QByteArray out = "W 0 ";
    for (int v : FrameValues(seq, count)) out += Hex(v) + ' ';
    return out + '\r';
}

// Sequence number of a received frame, -1 for any other command.
int SeqOf(const QByteArray& text)
{
    const QList<QByteArray> w = text.simplified().split(' ');
    if (w.size() < 4 || w[0] != "W" || w[1] != "0") return -1;
    return int(w[2].toUInt(nullptr, 16) << 8 | w[3].toUInt(nullptr, 16));
}

std::vector<QByteArray> Texts(const std::vector<DmxEmulator::Command>& cmds)
{
    std::vector<QByteArray> out;
    for (const auto& c : cmds) out.push_back(c.text);
    return out;
}

} // namespace

TEST(SerialPortList, NamedPathsComeFirstThenTheSystemsSortedWithoutRepeats)
{
    PortsVariable env("/dev/tarvelin-b::/dev/tarvelin-a:/dev/tarvelin-b:");
    const QStringList ports = serial::SystemPorts();

    QStringList system;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) system << info.systemLocation();
    system.sort();
    system.removeDuplicates();

    QStringList expected{"/dev/tarvelin-b", "/dev/tarvelin-a"};
    expected += system;
    EXPECT_EQ(ports, expected);
}

TEST(SerialPortList, SpeedSettingPositions)
{
    const std::pair<int, int> table[] = {{-1, 0},     {0, 300},     {4, 2400},   {8, 9600}, {12, 38400},
                                         {13, 57600}, {14, 115200}, {15, 230400}, {16, 0}};
    for (auto [setting, baud] : table) EXPECT_EQ(serial::BaudOfSetting(setting), baud) << "setting " << setting;
}

TEST(SerialPortOpen, FailsWithoutAUsablePortAndDropsWrites)
{
    PortsVariable env("/nonexistent/tarvelin-tty");
    serial::SerialPort port;
    EXPECT_EQ(port.PortIndex(), -1);
    EXPECT_TRUE(port.PortPath().isEmpty());
    EXPECT_FALSE(port.Open());

    port.SetPortIndex(0);
    EXPECT_EQ(port.PortPath(), "/nonexistent/tarvelin-tty");
    EXPECT_FALSE(port.Open());
    EXPECT_FALSE(port.IsOpen());

    port.SetPortIndex(100000);
    EXPECT_TRUE(port.PortPath().isEmpty());
    EXPECT_FALSE(port.Open());

    QElapsedTimer t;
    t.start();
    port.Write("W 0 1 \r");
    port.WriteFrame(Frame(1));
    port.Drain(5000);
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_TRUE(port.ReadAll().isEmpty());
}

class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(emu.slavePath().isEmpty());
        port.SetPortIndex(0);
        ASSERT_EQ(port.PortPath(), emu.slavePath());
        ASSERT_TRUE(port.Open());
        ASSERT_TRUE(port.IsOpen());
    }

    DmxEmulator emu;
    PortsVariable env{emu.slavePath().toLocal8Bit()};
    serial::SerialPort port;
};

TEST_F(SerialPortTest, SetUpCommandsArriveAtTheSpeedInForce)
{
    port.Write("B 3");
    port.Drain();
    port.SetSpeedSetting(13);
    EXPECT_EQ(port.SpeedSetting(), 13);
    port.Write("*");
    port.Write("W 0 1 \r");

    const auto cmds = emu.take();
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[0].text, "B 3");
    EXPECT_EQ(cmds[0].baud, 9600);
    EXPECT_FALSE(cmds[0].terminated);
    EXPECT_EQ(cmds[1].text, "*");
    EXPECT_EQ(cmds[1].baud, 57600);
    EXPECT_FALSE(cmds[1].terminated);
    EXPECT_EQ(cmds[2].text, "W 0 1 ");
    EXPECT_EQ(cmds[2].baud, 57600);
    EXPECT_TRUE(cmds[2].terminated);

    // A setting outside the list changes nothing.
    port.SetSpeedSetting(16);
    EXPECT_EQ(port.SpeedSetting(), 13);
}

TEST_F(SerialPortTest, AnIdlePortHandsBytesOverBeforeTheCallReturns)
{
    // No event loop runs here: the bytes must already be in the kernel.
    port.Write("W 0 1 \r");
    port.WriteFrame(Frame(2, 4));
    port.Write("W 200 3 \r");
    auto arrived = [&] { return emu.peek().size() >= 3; };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!arrived() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(Texts(emu.peek()), (std::vector<QByteArray>{"W 0 1 ", Frame(2, 4).chopped(1), "W 200 3 "}));
}

TEST_F(SerialPortTest, CommandsArriveInOrderAlsoWhenTheLineBacksUp)
{
    // About 120 KiB: far more than the pseudo-terminal buffers, so most of
    // it waits in the port while the interface is not reading.
    std::vector<QByteArray> sent;
    emu.pauseReading(true);
    for (int i = 0; i < 600; ++i) {
        QByteArray cmd = "W " + Hex(0x100 + i) + ' ';
        for (int j = 0; j < 60; ++j) cmd += Hex((i + j) & 0xFF) + ' ';
        sent.push_back(cmd);
        port.Write(cmd + '\r');
        if (i % 50 == 0) QCoreApplication::processEvents();
    }
    // Draining a line that does not move gives up in time and keeps the rest.
    QElapsedTimer t;
    t.start();
    port.Drain(200);
    EXPECT_LT(t.elapsed(), 2000);
    emu.pauseReading(false);

    const auto cmds = emu.take(10000);
    ASSERT_EQ(cmds.size(), sent.size());
    EXPECT_EQ(Texts(cmds), sent);
    EXPECT_EQ(emu.byte(0x100 + 599), 599 & 0xFF);
}

TEST_F(SerialPortTest, ALineFullAtACommandBoundaryIsNoError)
{
    // One-byte commands fill the kernel's buffer to the last byte, so the
    // next write is refused outright (EAGAIN): the port must wait, not give up.
    constexpr int kCommands = 100000;
    emu.pauseReading(true);
    for (int i = 0; i < kCommands; ++i) port.Write("*");
    EXPECT_TRUE(port.IsOpen());
    emu.pauseReading(false);
    EXPECT_TRUE(emu.waitFor(kCommands, 20000));
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(emu.take().size(), size_t(kCommands));
}

TEST_F(SerialPortTest, AWaitingFrameIsReplacedByTheNewestAndCommandsAreKept)
{
    constexpr int kFrames = 400;
    emu.pauseReading(true);
    for (int i = 0; i < kFrames; ++i) {
        port.WriteFrame(Frame(i));
        if (i == 150) port.Write("W 200 AA BB \r");
    }
    emu.pauseReading(false);
    const auto cmds = emu.take(10000);

    std::vector<int> seqs;
    int stored = 0;
    for (const auto& c : cmds) {
        const int seq = SeqOf(c.text);
        if (seq >= 0)
            seqs.push_back(seq);
        else if (c.text == "W 200 AA BB ")
            ++stored;
        else
            ADD_FAILURE() << "unexpected command " << c.text.left(40).constData();
    }
    EXPECT_EQ(stored, 1);
    ASSERT_FALSE(seqs.empty());
    // What the line took before it backed up arrives whole and in order;
    // beyond that only one frame, the newest.
    EXPECT_EQ(seqs.back(), kFrames - 1);
    for (size_t k = 0; k + 1 < seqs.size(); ++k) EXPECT_EQ(seqs[k], int(k)) << "frame " << k;
    EXPECT_LT(seqs.size(), size_t(kFrames / 2));

    EXPECT_EQ(emu.livePage(512), FrameValues(kFrames - 1, 512));
    EXPECT_EQ(emu.byte(0x200), 0xAA);
    EXPECT_EQ(emu.byte(0x201), 0xBB);
}

TEST_F(SerialPortTest, FramesStayInOrderWhenTheEventLoopRunsBetweenThem)
{
    // As under the fade timer: the port gets to write between frames, and
    // the line takes more whenever the kernel has room again.
    constexpr int kFrames = 400;
    emu.pauseReading(true);
    for (int i = 0; i < kFrames; ++i) {
        port.WriteFrame(Frame(i));
        if (i % 20 == 0) QCoreApplication::processEvents();
    }
    emu.pauseReading(false);
    std::vector<int> seqs;
    for (const auto& c : emu.take(10000)) seqs.push_back(SeqOf(c.text));

    ASSERT_FALSE(seqs.empty());
    EXPECT_EQ(seqs.front(), 0);
    EXPECT_EQ(seqs.back(), kFrames - 1);
    EXPECT_TRUE(std::is_sorted(seqs.begin(), seqs.end()));
    EXPECT_EQ(std::adjacent_find(seqs.begin(), seqs.end()), seqs.end());
    EXPECT_LT(seqs.size(), size_t(kFrames / 2));
    EXPECT_EQ(emu.livePage(512), FrameValues(kFrames - 1, 512));
}

TEST_F(SerialPortTest, ClosedPortDropsWritesAndQueuedBytes)
{
    port.Write("W 0 1 \r");
    EXPECT_EQ(Texts(emu.take()), std::vector<QByteArray>{"W 0 1 "});

    port.Close();
    EXPECT_FALSE(port.IsOpen());
    port.Write("W 0 2 \r");
    port.WriteFrame(Frame(1, 4));
    port.Drain();
    EXPECT_TRUE(emu.take().empty());

    // It opens again and works.
    ASSERT_TRUE(port.Open());
    port.Write("W 0 3 \r");
    EXPECT_EQ(Texts(emu.take()), std::vector<QByteArray>{"W 0 3 "});
    EXPECT_EQ(emu.byte(0), 3);

    // Back the line up, then close: what still waits in the port is dropped
    // (the frame cut off in the middle stays incomplete).
    emu.pauseReading(true);
    for (int i = 0; i < 200; ++i) port.WriteFrame(Frame(i));
    port.Write("W 300 5 \r");
    port.Close();
    emu.pauseReading(false);
    const auto cmds = emu.take();
    ASSERT_FALSE(cmds.empty());
    for (size_t k = 0; k < cmds.size(); ++k) EXPECT_EQ(SeqOf(cmds[k].text), int(k));
    EXPECT_EQ(emu.byte(0x300), 0);
}

TEST_F(SerialPortTest, QueryReplyAndOtherInputRaiseDataAvailable)
{
    QByteArray received;
    int raised = 0;
    QObject::connect(&port, &serial::SerialPort::DataAvailable, [&] {
        ++raised;
        received += port.ReadAll();
    });

    port.Write("I\r");
    ASSERT_TRUE(tv::eventually([&] { return received.size() >= 7; }, 3000)) << received.constData();
    EXPECT_EQ(received, "7730-K\r");
    EXPECT_GE(raised, 1);

    received.clear();
    emu.setQueryReply("OTHER\r");
    port.Write("I\r");
    ASSERT_TRUE(tv::eventually([&] { return received.size() >= 6; }, 3000)) << received.constData();
    EXPECT_EQ(received, "OTHER\r");

    received.clear();
    emu.send("abc");
    ASSERT_TRUE(tv::eventually([&] { return received.size() >= 3; }, 3000));
    EXPECT_EQ(received, "abc");
}

// The device vanishes (the pseudo-terminal's master closes) while the port
// is idle, and while bytes are still waiting because the line backed up.
TEST(SerialPortVanish, WritesAreDroppedWithoutCrashOrHang)
{
    for (const bool backedUp : {false, true}) {
        SCOPED_TRACE(backedUp ? "backed up" : "idle");
        DmxEmulator emu;
        PortsVariable env(emu.slavePath().toLocal8Bit());
        serial::SerialPort port;
        port.SetPortIndex(0);
        ASSERT_TRUE(port.Open());
        port.WriteFrame(Frame(0));
        ASSERT_EQ(emu.take().size(), 1u);

        if (backedUp) {
            emu.pauseReading(true);
            for (int i = 1; i < 100; ++i) port.WriteFrame(Frame(i));
            port.Write("W 200 1 \r");
        }
        emu.closeMaster();

        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 200; ++i) {
            port.WriteFrame(Frame(i));
            port.Write("W 200 1 \r");
            QCoreApplication::processEvents();
        }
        port.Drain(10000);
        EXPECT_LT(t.elapsed(), 3000);
        EXPECT_TRUE(tv::eventually([&] { return !port.IsOpen(); }, 3000));

        t.restart();
        port.Write("W 0 1 \r");
        port.WriteFrame(Frame(1));
        port.Drain(10000);
        EXPECT_LT(t.elapsed(), 1000);
        EXPECT_FALSE(port.IsOpen());
    }
}

// The emulator itself, driven straight through the slave side.
class DmxEmulatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fd = ::open(emu.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
    }
    void TearDown() override
    {
        if (fd >= 0) ::close(fd);
    }
    void Send(const QByteArray& bytes)
    {
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    }
    void SetSpeed(speed_t speed)
    {
        termios t{};
        ASSERT_EQ(::tcgetattr(fd, &t), 0);
        ::cfsetispeed(&t, speed);
        ::cfsetospeed(&t, speed);
        ASSERT_EQ(::tcsetattr(fd, TCSANOW, &t), 0);
    }

    DmxEmulator emu;
    int fd = -1;
};

TEST_F(DmxEmulatorTest, SplitsCommandsAndRecordsTheSpeedInForce)
{
    SetSpeed(B9600);
    Send("B 3");
    auto cmds = emu.take();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].text, "B 3");
    EXPECT_EQ(cmds[0].baud, 9600);
    EXPECT_FALSE(cmds[0].terminated);

    SetSpeed(B57600);
    Send("*W 0 1 \rW 0");
    cmds = emu.take();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].text, "*");
    EXPECT_FALSE(cmds[0].terminated);
    EXPECT_EQ(cmds[1].text, "W 0 1 ");
    EXPECT_TRUE(cmds[1].terminated);
    EXPECT_EQ(cmds[1].baud, 57600);

    // The rest of a command split across writes completes it.
    Send(" 2 \r");
    cmds = emu.take();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].text, "W 0 2 ");
    EXPECT_EQ(emu.byte(0), 2);

    EXPECT_EQ(emu.raw(), QByteArray("B 3*W 0 1 \rW 0 2 \r"));
    EXPECT_TRUE(emu.take().empty());
}

TEST_F(DmxEmulatorTest, WriteCommandsSetTheMemory)
{
    struct Case {
        const char* command;
        std::vector<std::pair<int, int>> expect; // address, value
    };
    const Case cases[] = {
        {"W 0 0 80 FF \r", {{0, 0}, {1, 128}, {2, 255}, {3, 0}}},
        {"W 200 1 2 \r", {{0x1FF, 0}, {0x200, 1}, {0x201, 2}, {0x202, 0}}},
        {"W 1a ff aB \r", {{0x1A, 0xFF}, {0x1B, 0xAB}}},
        // Bad values are skipped one by one; the next byte keeps its place.
        {"W 20 1AB 7 zz 9 \r", {{0x20, 0}, {0x21, 7}, {0x22, 0}, {0x23, 9}}},
        // The last address is written; nothing wraps round to the start.
        {"W FFFF 9 8 \r", {{0xFFFF, 9}, {0, 0}, {1, 128}}},
        {"W 10000 5 \r", {{0, 0}}},
        {"W xyz 5 \r", {{0, 0}}},
        {"X 0 5 \r", {{0, 0}}},
    };
    for (const Case& c : cases) {
        Send(c.command);
        emu.take();
        for (auto [address, value] : c.expect)
            EXPECT_EQ(emu.byte(address), value) << c.command << " at " << address;
    }
    EXPECT_EQ(emu.livePage(3), (std::vector<int>{0, 128, 255}));
    EXPECT_EQ(emu.byte(-1), 0);
    EXPECT_EQ(emu.byte(0x10000), 0);
}

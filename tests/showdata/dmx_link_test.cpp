// The link to the DMX interface under strain: a reader that stalls, a set-up
// confirmed while the line is backed up, and an interface that vanishes and
// comes back. Everything is checked on the emulated interface.
#include "console_fixture.h"
#include "wait.h"

#include "console/win_main.h"
#include "platform/serial/serialport.h"
#include "showdata/module1_routines.h"
#include "showdata/win_config.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <vector>

namespace {

const QString kLostText = QStringLiteral("DMX interface lost - retrying");
const QString kMissingPort = QStringLiteral("/nonexistent/tty-tarvelin");

std::vector<QByteArray> texts(const std::vector<DmxEmulator::Command>& commands)
{
    std::vector<QByteArray> out;
    for (const auto& c : commands) out.push_back(c.text);
    return out;
}

std::vector<int> currentFrame()
{
    return std::vector<int>(Module1::DMXdata.begin() + 1, Module1::DMXdata.begin() + 1 + Module1::topDMXchannel);
}

// The console's port is a symbolic link to the emulator's pseudo-terminal,
// so the test can take the device away and bring a new one back under the
// same path.
class DmxLink : public ConsoleTest {
protected:
    DmxLink() { startInSetUp = false; }

    // The interface brought to the console's state: "B 3" at its first speed,
    // then "*", the channel count and one frame, all at 57600.
    static ::testing::AssertionResult isSetUpCountAndFrame(const std::vector<DmxEmulator::Command>& got,
                                                           const QByteArray& count, const std::vector<int>& frame)
    {
        const std::vector<QByteArray> commands = texts(got);
        if (commands.size() != 4 || commands[0] != "B 3" || commands[1] != "*" || commands[2] != count)
            return ::testing::AssertionFailure() << "sent: " << ::testing::PrintToString(commands);
        if (frameValues(got[3].text) != frame)
            return ::testing::AssertionFailure() << "frame: " << got[3].text.constData();
        if (got[0].baud != 9600) return ::testing::AssertionFailure() << "\"B 3\" at " << got[0].baud;
        for (size_t i = 1; i < got.size(); ++i)
            if (got[i].baud != 57600) return ::testing::AssertionFailure() << got[i].text.constData() << " at " << got[i].baud;
        return ::testing::AssertionSuccess();
    }

    QString linkPath() const { return home.filePath(QStringLiteral("dmx-interface")); }
    void pointLinkAt(const QString& target)
    {
        QFile::remove(linkPath());
        ASSERT_TRUE(QFile::link(target, linkPath()));
    }
    void startOnLink(bool firstRun)
    {
        pointLinkAt(emu->slavePath());
        qputenv("TARVELIN_SERIAL_PORTS", linkPath().toLocal8Bit());
        if (firstRun) removeConfigFile();
        startConsole();
    }
    // The interface is unplugged: the device goes and so does its path.
    void unplug()
    {
        emu->closeMaster();
        QFile::remove(linkPath());
    }
    // A freshly powered interface appears under the same path.
    void plugIn()
    {
        emu = std::make_unique<DmxEmulator>();
        pointLinkAt(emu->slavePath());
    }

    // The list of ports: the given paths, in order.
    static void offerPorts(const QStringList& paths)
    {
        qputenv("TARVELIN_SERIAL_PORTS", paths.join(QLatin1Char(':')).toLocal8Bit());
    }
    // A show file in the test's folder, named by the configuration file
    // (port 0) so that the start-up reads it.
    void configureShow(const QByteArray& contents)
    {
        const QString show = home.filePath(QStringLiteral("rig.shw"));
        QFile f(show);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(contents);
        f.close();
        writeConfigFile({"0", show, "rig.shw", "0 MIDIenabled", "0", "0"});
    }
    QByteArray configFile() const
    {
        QFile f(configPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTimer* retryTimer() const { return win()->findChild<QTimer*>(QStringLiteral("TimerSerial")); }
    // One retry, as the timer would run it.
    void retry()
    {
        QTimer* t = retryTimer();
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(t->isActive());
        QMetaObject::invokeMethod(t, "timeout");
        QCoreApplication::processEvents();
    }

    static winConfig* setupWindow() { return winConfig::instance(); }
    static void choosePort(int row)
    {
        QComboBox* menu = setupWindow()->PopupMenu1;
        ASSERT_LT(row, menu->count());
        menu->showPopup();
        QAbstractItemView* view = menu->view();
        const QRect r = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        QCoreApplication::processEvents();
    }
    // Free commands from the setup window, more than the line holds while
    // the interface does not read: about 27 KiB.
    static std::vector<QByteArray> fillTheLine()
    {
        QByteArray command = "W 400 ";
        for (int i = 0; i < 300; ++i) command += "AA ";
        setupWindow()->txtCommand->clear();
        QTest::keyClicks(setupWindow()->txtCommand, QString::fromLatin1(command));
        std::vector<QByteArray> out;
        for (int i = 0; i < 30; ++i) {
            setupWindow()->pbSendCommand->click();
            out.push_back(command);
        }
        return out;
    }
    // Runs the event loop for a while (the interface is not reading, so
    // nothing is to be waited for).
    static void runFor(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
    }
};

TEST_F(DmxLink, AStalledReaderGetsFewFramesAndTheLastHoldsTheCurrentLevels)
{
    startOnLink(false);
    ASSERT_EQ(sent().size(), 2u);
    emu->pauseReading(true);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 400; ++i) moveFader(i % 24, (i * 37) % 101);
    const qint64 ms = t.elapsed();
    emu->pauseReading(false);

    const auto f = frames();
    ASSERT_FALSE(f.empty());
    // A frame of 24 values takes at least 53 bytes, over 9 ms at 57600 bit/s.
    // The frames handed over run at most a second ahead of the line: beyond
    // that the reader gets no more than one per 9 ms of the loop, plus the
    // newest that waited.
    EXPECT_LE(f.size(), size_t(3 + (ms + 1000) / 9)) << "moves took " << ms << " ms";
    EXPECT_EQ(f.back(), currentFrame());
    EXPECT_EQ(emu->livePage(24), currentFrame());
}

// The operator confirms the DMX setup window while the line is backed up:
// "B 3" waits its turn at 9600 bit/s, however long that takes, and the
// console switches to 57600 only after it went; what the faders did
// meanwhile follows the set-up.
TEST_F(DmxLink, OkWhileTheLineIsBackedUpSendsTheSetUpAtTheRightSpeeds)
{
    startOnLink(true);
    ASSERT_TRUE(setupWindow()->isVisible());
    choosePort(0);
    ASSERT_TRUE(win()->Serial1->IsOpen());
    ASSERT_TRUE(sent().empty());

    emu->pauseReading(true);
    const std::vector<QByteArray> commands = fillTheLine();
    moveFader(0, 30); // waits behind the commands; dropped before "B 3"

    setupWindow()->PushButton1->click();
    EXPECT_FALSE(setupWindow()->isVisible());
    // The console goes on while the set-up waits for the line.
    moveFader(1, 60);
    runFor(1500);
    moveFader(2, 90);
    EXPECT_FALSE(Module1::serialPortInitialized);
    EXPECT_EQ(win()->Serial1->SpeedSetting(), 8);
    // A second Ok meanwhile sends no second set-up.
    setupWindow()->show();
    setupWindow()->PushButton1->click();

    emu->pauseReading(false);
    ASSERT_TRUE(emu->waitFor(commands.size() + 4, 30000));
    ASSERT_TRUE(tv::eventually([&] { return Module1::serialPortInitialized; }));
    const auto got = sent();
    ASSERT_GE(got.size(), commands.size() + 4);
    for (size_t i = 0; i < commands.size(); ++i) {
        EXPECT_EQ(got[i].text, commands[i]) << "command " << i;
        EXPECT_EQ(got[i].baud, 9600) << "command " << i;
    }
    const size_t b = commands.size();
    EXPECT_EQ(got[b].text, "B 3");
    EXPECT_EQ(got[b].baud, 9600);
    EXPECT_EQ(got[b + 1].text, "*");
    EXPECT_EQ(got[b + 1].baud, 57600);
    EXPECT_EQ(got[b + 2].text, "N 18 20");
    EXPECT_EQ(got[b + 2].baud, 57600);
    for (size_t i = b + 3; i < got.size(); ++i) {
        EXPECT_TRUE(got[i].text.startsWith("W 0 ")) << got[i].text.left(20).constData();
        EXPECT_EQ(got[i].baud, 57600);
    }
    EXPECT_EQ(frameValues(got.back().text), currentFrame());
    EXPECT_EQ(emu->byte(0), Module1::DMXdata[1]);
    EXPECT_EQ(emu->byte(2), 230); // the last move, made while the set-up waited
    EXPECT_EQ(win()->Serial1->SpeedSetting(), 13);
}

// The device goes away while the set-up waits for the line: it is
// abandoned, and tried again in full when the interface is back.
TEST_F(DmxLink, ASetUpCutShortByALostInterfaceIsSentAgainInFull)
{
    startOnLink(true);
    choosePort(0);
    emu->pauseReading(true);
    fillTheLine();
    setupWindow()->PushButton1->click();
    runFor(200);
    unplug();
    ASSERT_TRUE(tv::eventually([&] { return win()->lblUSB->text() == kLostText; }));
    EXPECT_FALSE(Module1::serialPortInitialized);

    plugIn();
    retry();
    ASSERT_TRUE(tv::eventually([&] { return Module1::serialPortInitialized; }));
    EXPECT_TRUE(isSetUpCountAndFrame(sent(), "N 18 20", currentFrame()));
}

// Mid-fade the interface is unplugged: the console says so without stopping
// the show, retries about once a second, and when the interface is back it
// gets the set-up, its channel count and the frame of the moment. The second
// time the operator's Ok in the DMX setup window brings it back.
TEST_F(DmxLink, AnInterfaceLostMidFadeIsShownRetriedAndBroughtBackToTheLevelsOfTheMoment)
{
    startOnLink(false);
    ASSERT_EQ(sent().size(), 2u);
    addCue("2", "Wash", "20", "", {100, 50, 0, 80});
    click(win()->pbLoadNext);
    click(win()->pbGo);
    tick(100);
    ASSERT_FALSE(frames().empty());

    for (const bool byOk : {false, true}) {
        SCOPED_TRACE(byOk ? "brought back by Ok" : "brought back by the retry");
        unplug();
        tick(1);
        ASSERT_TRUE(tv::eventually([&] { return win()->lblUSB->text() == kLostText; }));
        EXPECT_TRUE(dialogs->messages().isEmpty()) << "no message box mid-show";
        ASSERT_NE(retryTimer(), nullptr);
        EXPECT_TRUE(retryTimer()->isActive());
        EXPECT_GE(retryTimer()->interval(), 500);
        EXPECT_LE(retryTimer()->interval(), 1500);

        // The fade goes on; the monitor says the interface is lost.
        const QString monitor = win()->lblOutput->text();
        tick(40);
        EXPECT_TRUE(win()->Timer1->isActive());
        EXPECT_NE(win()->lblOutput->text(), monitor);
        EXPECT_EQ(win()->lblUSB->text(), kLostText);
        retry(); // nothing there yet
        EXPECT_EQ(win()->lblUSB->text(), kLostText);
        tick(20);

        plugIn();
        if (byOk) {
            setupWindow()->show();
            setupWindow()->PushButton1->click();
        } else {
            retry();
        }
        ASSERT_TRUE(tv::eventually([&] { return Module1::serialPortInitialized; }));
        EXPECT_TRUE(isSetUpCountAndFrame(sent(), "N 18 20", currentFrame()));
        EXPECT_EQ(emu->livePage(24), currentFrame());
        EXPECT_FALSE(retryTimer()->isActive());

        // The fade's next frames reach the interface again.
        tick(10);
        const auto next = frames();
        ASSERT_FALSE(next.empty());
        EXPECT_EQ(next.back(), currentFrame());
        EXPECT_NE(win()->lblUSB->text(), kLostText);
    }
}

// The configured port is missing at start-up and the show loads anyway.
// When the operator chooses the interface and presses Ok, it gets the
// set-up, the show's channel count and its levels, with no fader touched.
// Another port chosen later gets the count and the levels at its Ok; an Ok
// that opened nothing new sends nothing.
TEST_F(DmxLink, OkBringsANewlyOpenedPortToTheShowsCountAndLevels)
{
    DmxEmulator other;
    offerPorts({kMissingPort, emu->slavePath(), other.slavePath()});
    configureShow("<show>\n<cues>\n1,Up,0,,100,50,\n</cues>\n<patch>\n1:30\n2:2\n</patch>\n</show>\n");
    startConsole();
    ASSERT_FALSE(win()->Serial1->IsOpen());
    EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("Port  0 could not be opened")});
    ASSERT_EQ(Module1::topDMXchannel, 30);
    std::vector<int> show(30, 0);
    show[29] = 255; // fader 1 at 100 on address 30
    show[1] = 128;  // fader 2 at 50 on address 2

    setupWindow()->show();
    choosePort(1);
    setupWindow()->PushButton1->click();
    EXPECT_TRUE(isSetUpCountAndFrame(sent(), "N 1E 20", show));
    EXPECT_EQ(emu->livePage(30), show);

    setupWindow()->show();
    setupWindow()->PushButton1->click();
    EXPECT_TRUE(sent().empty()) << "a second Ok on the same port";

    setupWindow()->show();
    choosePort(2);
    EXPECT_TRUE(other.take().empty()) << "choosing a port sends nothing";
    setupWindow()->PushButton1->click();
    const auto got = other.take();
    ASSERT_EQ(texts(got).size(), 2u);
    EXPECT_EQ(got[0].text, "N 1E 20");
    EXPECT_EQ(frameValues(got[1].text), show);
    EXPECT_EQ(got[1].baud, 57600);
    EXPECT_TRUE(sent().empty());
    setupWindow()->show();
    setupWindow()->PushButton1->click();
    EXPECT_TRUE(other.take().empty()) << "a second Ok on the other port";
}

// On a first run the chosen port carries frames at the first speed until
// Ok. A frame still waiting at Ok gives way to "B 3"; the levels it held
// follow the set-up with the channel count.
TEST_F(DmxLink, AFrameDroppedBeforeTheSetUpIsMadeGoodAfterIt)
{
    startOnLink(true);
    choosePort(0);
    moveFader(0, 30);
    moveFader(1, 60);
    moveFader(2, 90); // waits behind the frames on the line
    setupWindow()->PushButton1->click();
    ASSERT_TRUE(tv::eventually([&] { return Module1::serialPortInitialized; }));
    const auto got = sent();
    size_t b = 0;
    while (b < got.size() && got[b].text != "B 3") ++b;
    ASSERT_LT(b + 3, got.size());
    EXPECT_EQ(got[b + 1].text, "*");
    EXPECT_EQ(got[b + 2].text, "N 18 20");
    EXPECT_EQ(frameValues(got.back().text), currentFrame());
    for (size_t i = b + 1; i < got.size(); ++i) EXPECT_EQ(got[i].baud, 57600);
    EXPECT_EQ(emu->livePage(24), currentFrame());
    EXPECT_EQ(emu->byte(2), 230);
}

// The interface vanishes and its node leaves the list of ports, so that its
// index names another device. Neither the retry nor Ok opens that one: the
// console waits for the lost interface by its name, wherever it comes back
// in the list, and the configuration keeps the index it has there.
TEST_F(DmxLink, TheLostInterfaceIsAwaitedByItsName)
{
    DmxEmulator builtIn;
    pointLinkAt(emu->slavePath());
    offerPorts({linkPath(), builtIn.slavePath()});
    startConsole();
    ASSERT_EQ(texts(sent()), (std::vector<QByteArray>{"B 3", "*"}));
    moveFader(0, 40);
    sent();

    unplug();
    offerPorts({builtIn.slavePath()});
    ASSERT_TRUE(tv::eventually([&] { return win()->lblUSB->text() == kLostText; }));
    retry();
    setupWindow()->show();
    setupWindow()->PushButton1->click(); // Ok without another choice
    EXPECT_FALSE(win()->Serial1->IsOpen());
    EXPECT_TRUE(builtIn.take().empty()) << "nothing for the device that took the index";
    EXPECT_TRUE(configFile().startsWith("0\n")) << configFile().toStdString();
    EXPECT_EQ(win()->lblUSB->text(), kLostText);

    plugIn();
    offerPorts({builtIn.slavePath(), linkPath()});
    retry();
    ASSERT_TRUE(tv::eventually([&] { return Module1::serialPortInitialized; }));
    EXPECT_TRUE(isSetUpCountAndFrame(sent(), "N 18 20", currentFrame()));
    EXPECT_EQ(emu->byte(0), 102);
    EXPECT_TRUE(builtIn.take().empty());
    EXPECT_FALSE(retryTimer()->isActive());
    EXPECT_NE(win()->lblUSB->text(), kLostText);

    setupWindow()->show();
    setupWindow()->PushButton1->click();
    EXPECT_TRUE(configFile().startsWith("1\n")) << configFile().toStdString();
    EXPECT_TRUE(sent().empty());
}

// After a loss, a port chosen in the DMX setup window gets the set-up, the
// channel count and the frame at once, whether the window is then closed by
// its close box or confirmed: the console stops saying the interface is
// lost and stops retrying, and the frames go on at the second speed.
TEST_F(DmxLink, APortChosenWhileRetryingGetsTheSetUpAtOnce)
{
    DmxEmulator second;
    pointLinkAt(emu->slavePath());
    offerPorts({linkPath(), second.slavePath()});
    startConsole();
    sent();
    auto expectSetUp = [&](const std::vector<DmxEmulator::Command>& got) {
        EXPECT_TRUE(isSetUpCountAndFrame(got, "N 18 20", currentFrame()));
        EXPECT_NE(win()->lblUSB->text(), kLostText);
        EXPECT_FALSE(retryTimer()->isActive());
    };

    {
        SCOPED_TRACE("closed by its close box");
        unplug();
        ASSERT_TRUE(tv::eventually([&] { return win()->lblUSB->text() == kLostText; }));
        moveFader(1, 90);
        setupWindow()->show();
        choosePort(1);
        expectSetUp(second.take());
        setupWindow()->close();
        moveFader(2, 50);
        const auto got = second.take();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(frameValues(got[0].text), currentFrame());
        EXPECT_EQ(got[0].baud, 57600);
    }
    {
        SCOPED_TRACE("confirmed by Ok");
        second.closeMaster();
        ASSERT_TRUE(tv::eventually([&] { return win()->lblUSB->text() == kLostText; }));
        plugIn();
        moveFader(3, 10);
        setupWindow()->show();
        choosePort(0);
        expectSetUp(sent());
        setupWindow()->PushButton1->click();
        EXPECT_TRUE(sent().empty());
        EXPECT_NE(win()->lblUSB->text(), kLostText);
    }
}

// The console's close ends the retry along with the other timers.
TEST_F(DmxLink, TheConsolesCloseStopsTheRetry)
{
    startOnLink(false);
    unplug();
    ASSERT_TRUE(tv::eventually([&] { return win()->lblUSB->text() == kLostText; }));
    ASSERT_TRUE(retryTimer()->isActive());
    win()->close();
    EXPECT_FALSE(retryTimer()->isActive());
}

// A write that fails with an error other than a hang-up is a lost
// interface: the console says so and retries rather than holding the
// frame in the port for good; once the line works again the interface
// gets the set-up, its channel count and the frame of the moment.
TEST_F(DmxLink, AWriteThatFailsIsALostInterface)
{
    startOnLink(false);
    ASSERT_EQ(sent().size(), 2u);
    if (!emu->failWrites(true)) GTEST_SKIP() << "the kernel refuses the null line discipline";
    moveFader(0, 50);
    ASSERT_TRUE(tv::eventually([&] { return win()->lblUSB->text() == kLostText; }));
    EXPECT_FALSE(Module1::serialPortInitialized);
    moveFader(1, 25);
    ASSERT_TRUE(emu->failWrites(false));
    retry();
    ASSERT_TRUE(tv::eventually([&] { return Module1::serialPortInitialized; }));
    EXPECT_TRUE(isSetUpCountAndFrame(sent(), "N 18 20", currentFrame()));
    EXPECT_EQ(emu->byte(1), 64);
    EXPECT_NE(win()->lblUSB->text(), kLostText);
}

} // namespace

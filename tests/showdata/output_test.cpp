// The output frame: level mixing and scaling, the write command, and what
// the emulated interface receives when the operator moves the controls.
#include "console_fixture.h"

#include "console/win_main.h"
#include "model/frame.h"
#include "showdata/module1_routines.h"
#include "showdata/win_config.h"
#include "showdata/win_patch.h"
#include "wait.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

namespace {

TEST(FrameCommand, LayoutHexCaseTrailingBlankAndCarriageReturn)
{
    std::array<int, 513> data{};
    data[1] = 0;
    data[2] = 128;
    data[3] = 255;
    EXPECT_EQ(Module1::frameCommand(data, 3), QByteArray("W 0 0 80 FF \r"));
    EXPECT_EQ(Module1::frameCommand(data, 0), QByteArray("W 0 \r"));
    data[1] = 300;
    data[2] = -4;
    EXPECT_EQ(Module1::frameCommand(data, 3), QByteArray("W 0 FF 0 FF \r"));
    // Never more than 512 addresses, whatever the frame length says.
    EXPECT_EQ(Module1::frameCommand(data, 9999).count(' '), 2 + 512);
}

class Output : public ConsoleTest {};

struct MixCase {
    int blind, live, xfader, gm, expected;
};

// The value the interface receives for channel 1 at address 1, for levels
// as a loaded cue leaves them and the crossfader and grand master where the
// operator put them.
TEST_F(Output, FrameValuesMixScaleAndRoundLikeTheConsole)
{
    const MixCase cases[] = {
        {0, 100, 255, 0, 255},   // full live at full grand master
        {0, 0, 255, 0, 0},
        {100, 0, 0, 0, 255},     // crossfader at 0 outputs the blind level
        {100, 0, 255, 0, 0},     // at 255 the live level
        {0, 100, 255, 100, 0},   // grand master at 100: nothing
        {0, 100, 255, 10, 229},  // single-precision factor: 229.4999...
        {0, 100, 255, 30, 178},  // 178.4999...
        {100, 0, 128, 0, 128},   // mix 49.8 -> 50, then 127.5 -> 128
        // exact halves round away from zero
        {0, 10, 255, 0, 26}, {0, 30, 255, 0, 77}, {0, 50, 255, 0, 128},
        {0, 70, 255, 0, 179}, {0, 90, 255, 0, 230},
        {0, 20, 255, 50, 26}, {0, 60, 255, 50, 77}, {0, 100, 255, 50, 128},
        {0, 40, 255, 25, 77}, {0, 40, 255, 75, 26},
        // a level above 100 never gives more than one byte
        {0, 150, 255, 0, 255},
    };
    for (const auto& c : cases) {
        Module1::blindLevel[1] = c.blind;
        Module1::chanLevel[1] = c.live;
        win()->slXfader->setValue(c.xfader);
        win()->slGrandMaster->setValue(c.gm);
        sent();
        // The frame as a cue load into live recomputes it.
        Module1::updateLevels();
        const auto f = frames();
        ASSERT_EQ(f.size(), 1u);
        ASSERT_EQ(f[0].size(), 24u);
        EXPECT_EQ(f[0][0], c.expected) << "blind " << c.blind << " live " << c.live << " X " << c.xfader << " G "
                                       << c.gm;
        EXPECT_EQ(emu->byte(0), c.expected);
    }
}

TEST_F(Output, SetUpGoesOutOnceAtTheRightSpeeds)
{
    const auto cmds = sent();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].text, "B 3");
    EXPECT_EQ(cmds[0].baud, 9600);
    EXPECT_FALSE(cmds[0].terminated);
    EXPECT_EQ(cmds[1].text, "*");
    EXPECT_EQ(cmds[1].baud, 57600);
    EXPECT_TRUE(Module1::serialPortInitialized);

    win()->initSerialPort();
    EXPECT_TRUE(sent().empty());

    moveFader(0, 100);
    const auto after = sent();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].baud, 57600);
}

TEST_F(Output, MovingAFaderSendsOneFrameAndMirrorsIt)
{
    sent();
    moveFader(2, 40);
    const auto cmds = sent();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_TRUE(cmds[0].terminated);
    const auto values = frameValues(cmds[0].text);
    ASSERT_EQ(values.size(), 24u);
    std::vector<int> expected(24, 0);
    expected[2] = 102;
    EXPECT_EQ(values, expected);
    EXPECT_EQ(emu->byte(2), 102);

    QString monitor;
    for (int v : expected) monitor += QStringLiteral(" %1").arg(v);
    EXPECT_EQ(win()->lblOutput->text(), monitor);
    EXPECT_EQ(win()->lblUSB->text(), QString::fromLatin1(cmds[0].text) + QChar(13));
}

TEST_F(Output, PatchWithSeveralAddressesAndBadPieces)
{
    Module1::patch[1] = QStringLiteral("1,5,9,30");
    Module1::patch[5].clear(); // channels 5 and 9 would win their own addresses
    Module1::patch[9].clear();
    Module1::patch[2] = QStringLiteral("0,600,-3,abc,2.7,");
    sent();
    moveFader(0, 100);
    moveFader(1, 20);
    auto f = frames();
    ASSERT_EQ(f.size(), 2u);
    const auto& last = f.back();
    ASSERT_EQ(last.size(), 24u);
    EXPECT_EQ(last[0], 255);
    EXPECT_EQ(last[4], 255);
    EXPECT_EQ(last[8], 255);
    EXPECT_EQ(last[1], 51); // "2.7" names address 2
    EXPECT_EQ(Module1::DMXdata[30], 255); // stored, beyond the frame, not sent

    // Re-patching leaves the old address at its last value.
    Module1::patch[1] = QStringLiteral("30");
    moveFader(0, 0);
    f = frames();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0][0], 255);
    EXPECT_EQ(Module1::DMXdata[30], 0);
}

TEST_F(Output, ChannelCountCommandAndLongFrames)
{
    sent();
    Module1::setTopDMX(24);
    Module1::setTopDMX(512);
    auto cmds = sent();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].text, "N 18 20");
    EXPECT_EQ(cmds[1].text, "N 200 20");
    EXPECT_EQ(WinPatch::instance()->lblTopDMX->text(), "512");

    Module1::patch[1] = QStringLiteral("512");
    moveFader(0, 100);
    auto f = frames();
    ASSERT_EQ(f.size(), 1u);
    ASSERT_EQ(f[0].size(), 512u);
    EXPECT_EQ(f[0][511], 255);
    EXPECT_EQ(emu->byte(511), 255);

    Module1::setTopDMX(4000);
    EXPECT_EQ(Module1::topDMXchannel, 512);
    EXPECT_EQ(sent().back().text, "N 200 20");
}

TEST_F(Output, CrossfaderAndGrandMasterAlwaysRefresh)
{
    Module1::blindLevel[1] = 100;
    sent();
    win()->slXfader->setValue(0);
    win()->slGrandMaster->setValue(50);
    auto f = frames();
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0][0], 255);
    EXPECT_EQ(f[1][0], 128);

    Module1::enableXfader = false;
    win()->slXfader->setValue(200);
    Module1::enableXfader = true;
    EXPECT_TRUE(sent().empty());
}

TEST_F(Output, RepliesReplaceTheResultsField)
{
    const QPlainTextEdit* results = winConfig::instance()->txtResults;
    emu->send("first");
    ASSERT_TRUE(tv::eventually([&] { return results->toPlainText() == QStringLiteral("first"); }))
        << "results: " << results->toPlainText().toStdString();
    emu->send("second");
    EXPECT_TRUE(tv::eventually([&] { return results->toPlainText() == QStringLiteral("second"); }))
        << "results: " << results->toPlainText().toStdString();
}

TEST_F(Output, APortThatVanishesStopsNothing)
{
    sent();
    emu->closeMaster();
    for (int i = 0; i < 50; ++i) moveFader(0, i);
    EXPECT_EQ(win()->SliderLabel1[0]->text(), "49");
    EXPECT_EQ(Module1::chanLevel[1], 49);
    Module1::setTopDMX(24); // a command on the dead port is dropped too
    QCoreApplication::processEvents();
}

TEST_F(Output, LiveFramesNeverLagBehindASlowLink)
{
    Module1::setTopDMX(512);
    for (int i = 1; i <= 24; ++i) Module1::patch[i] = QString::number(i * 20);
    sent();
    emu->pauseReading(true);
    for (int step = 0; step < 300; ++step) moveFader(step % 24, step % 101);
    Module1::setTopDMX(500); // an ordinary command behind the frames is kept
    emu->pauseReading(false);
    const auto cmds = sent();
    int frameCount = 0;
    for (const auto& c : cmds) frameCount += c.text.startsWith("W 0 ") ? 1 : 0;
    EXPECT_LT(frameCount, 300);
    ASSERT_FALSE(cmds.empty());
    bool sawCount = false;
    for (const auto& c : cmds) sawCount |= c.text == "N 1F4 20";
    EXPECT_TRUE(sawCount);
    // The newest frame got through: the device holds the console's state.
    for (int i = 1; i <= 24; ++i)
        EXPECT_EQ(emu->byte(i * 20 - 1), Module1::DMXdata[i * 20]) << "channel " << i;
}

class OutputNoPort : public ConsoleTest {
protected:
    OutputNoPort() { startInSetUp = false; }
};

TEST_F(OutputNoPort, NoPortMeansNoSetUpAndTheSetupWindow)
{
    removeConfigFile(); // the first run: no port chosen yet
    startConsole();
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(Module1::serialPortInitialized);
    EXPECT_TRUE(winConfig::instance()->isVisible());
    win()->initSerialPort();
    EXPECT_FALSE(Module1::serialPortInitialized);
    moveFader(0, 50); // a frame on a closed port is lost quietly
    EXPECT_EQ(Module1::chanLevel[1], 50);
}

class OutputBusyPort : public ConsoleTest {
protected:
    OutputBusyPort() { startInSetUp = false; }
};

TEST_F(OutputBusyPort, APortThatCannotOpenIsReported)
{
    qputenv("TARVELIN_SERIAL_PORTS", "/nonexistent/tty-tarvelin");
    startConsole();
    EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("Port  0 could not be opened")});
    EXPECT_FALSE(Module1::serialPortInitialized);
}

} // namespace

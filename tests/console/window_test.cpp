// The console window as it stands when it has opened.
#include "console_fixture.h"

#include "console/menubar.h"
#include "console/win_main.h"
#include "platform/serial/serialport.h"
#include "cuelist/win_cuelist.h"
#include "platform/framework/listbox.h"
#include "showdata/module1_routines.h"
#include "showdata/win_config.h"

#include <QCoreApplication>
#include <QDir>

#include <QLabel>
#include <QPushButton>

namespace {

// Checks the console just after it has opened against fixed values: geometry, captions, fader
// ranges, tool tips, timers, port and patch. The state is read from win(), the other window
// instances and Module1's shared variables. Window relies on the fixture's ordinary start, while
// FirstRun and StoredPort hold that start back so that their tests can change the configuration
// file before calling startConsole() themselves.
class Window : public ConsoleTest {};

TEST_F(Window, PropertiesOfTheWindow)
{
    EXPECT_EQ(win()->windowTitle(), "tarvelin");
    QWidget* ground = win()->centralWidget();
    EXPECT_EQ(ground->size(), QSize(883, 332));
    EXPECT_EQ(ground->palette().color(QPalette::Window), QColor(41, 41, 83));
    EXPECT_EQ(win()->minimumSize(), win()->maximumSize()); // not resizable
    EXPECT_FALSE(win()->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(win()->toolTip(), "Fade Time (seconds)");
}

TEST_F(Window, ControlsStandWhereTheyBelong)
{
    // A null text means that only the place is compared, as for the sliders and the canvas.
    struct Place {
        const char* name;
        QRect rect;
        const char* text;
    };
    // Sliders stand 27 pixels apart, so the last one is at 66 + 27 * 23 = 687. Object names count
    // from 0 and captions from 1: chanLabel_23 reads "24".
    const Place places[] = {
        {"Slider1_0", {66, 35, 32, 233}, nullptr},
        {"Slider1_23", {66 + 27 * 23, 35, 32, 233}, nullptr},
        {"SliderLabel1_8", {275, 12, 31, 20}, "0"},
        {"chanLabel_23", {684, 275, 25, 19}, "24"},
        {"slXfader", {735, 24, 33, 233}, nullptr},
        {"slGrandMaster", {840, 24, 33, 233}, nullptr},
        {"StaticText4", {726, 278, 46, 20}, "X Fader"},
        {"pbAllFull", {8, 35, 49, 19}, "Full"},
        {"pbLive", {8, 90, 52, 25}, "Live"},
        {"lblLiveBlind", {18, 123, 41, 19}, "Live"},
        {"pbBlind", {8, 148, 52, 25}, "Blind"},
        {"pbAllOut", {8, 250, 48, 16}, "Out"},
        {"btnUnGroup", {5, 276, 63, 20}, "UnGroup"},
        {"pbBlackout", {797, 304, 76, 22}, "Blackout"},
        {"lblNextCue", {721, 4, 152, 14}, "Next Cue"},
        {"pbLoadNext", {766, 22, 67, 23}, "Load Next"},
        {"pbLoadPrev", {766, 54, 67, 23}, "Load Prev"},
        {"pbBack", {765, 132, 67, 26}, "Back"},
        {"pbStop", {765, 170, 67, 26}, "Pause"},
        {"lblFollow", {765, 195, 37, 20}, "Follow:"},
        {"lblFollowTime", {803, 196, 25, 20}, "0"},
        {"lblFadeTime", {769, 212, 50, 21}, "0"},
        {"pbGo", {766, 231, 67, 26}, "Go"},
        {"lblCurrCue", {721, 261, 152, 14}, "Blackout"},
        {"lblOutput", {8, -2, 379, 20}, "DMX output"},
        {"lblUSB", {399, -2, 302, 20}, "USB output"},
        {"lblCommand", {8, 295, 745, 17}, "command line"},
        {"lblLastCmd", {8, 310, 757, 17}, "last command"},
        {"Canvas1", {61, 35, 651, 228}, nullptr},
    };
    for (const auto& p : places) {
        auto* w = win()->findChild<QWidget*>(QString::fromLatin1(p.name));
        // Fatal, because the widget is used on the next line. The name in the message tells which
        // row of the table failed.
        ASSERT_NE(w, nullptr) << p.name;
        EXPECT_EQ(w->geometry(), p.rect) << p.name;
        if (!p.text) continue;
        // Stays empty for a widget that is neither a label nor a push button, so giving such a
        // widget a text in the table makes the comparison fail.
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
        if (auto* b = qobject_cast<QPushButton*>(w)) text = b->text();
        EXPECT_EQ(text, QString::fromLatin1(p.text)) << p.name;
    }
    EXPECT_EQ(win()->StaticText3->text(), "Grand \nMaster");
}

TEST_F(Window, FadersStartAtLevelZeroAndShowFullAtTheTop)
{
    for (int i = 0; i < 24; ++i) {
        // A slider holds 100 minus the level: value 100 is level 0, and value 30 would be level
        // 70. A vertical QSlider has its maximum at the top, so the inverted appearance is what
        // puts value 0, full level, there.
        EXPECT_EQ(win()->Slider1[i]->value(), 100);
        EXPECT_EQ(win()->Slider1[i]->maximum(), 100);
        EXPECT_EQ(win()->Slider1[i]->pageStep(), 10);
        EXPECT_TRUE(win()->Slider1[i]->invertedAppearance());
        EXPECT_EQ(win()->Slider1[i]->accessibleName(), QStringLiteral("Chan %1").arg(i + 1));
        EXPECT_EQ(win()->SliderLabel1[i]->text(), "0");
    }
    // The crossfader rests at its maximum; a fade runs it down from 255 towards 0.
    EXPECT_EQ(win()->slXfader->value(), 255);
    EXPECT_EQ(win()->slXfader->maximum(), 255);
    EXPECT_EQ(win()->slGrandMaster->value(), 0);
    EXPECT_EQ(win()->slXfader->accessibleName(), "X Fader");
    EXPECT_EQ(win()->slGrandMaster->accessibleName(), "Grand Master");
    EXPECT_TRUE(win()->pbLive->font().underline());
}

TEST_F(Window, HelpTags)
{
    for (int i = 0; i < 24; ++i) {
        // Only the first four faders carry a tip: index 3 gives "Chan 4", and from index 4 on the
        // tip must be empty.
        EXPECT_EQ(win()->Slider1[i]->toolTip(), i < 4 ? QStringLiteral("Chan %1").arg(i + 1) : QString());
        EXPECT_EQ(win()->chanLabel[i]->toolTip(),
                  i == 9 ? QStringLiteral("Select/deslect fader 10")
                         : QStringLiteral("Select/deselect fader %1").arg(i + 1));
    }
    EXPECT_EQ(win()->pbStop->toolTip(), "Pause or Stop fade");
    EXPECT_EQ(win()->btnUnGroup->toolTip(), "Deselect all faders");
}

TEST_F(Window, TimersPortAndStartUpState)
{
    EXPECT_EQ(win()->Timer1->interval(), 15);
    // A precise timer keeps to the millisecond as far as the system can, where Qt's default coarse
    // type may be off by some 5 percent.
    EXPECT_EQ(win()->Timer1->timerType(), Qt::PreciseTimer);
    EXPECT_FALSE(win()->Timer1->isActive());
    EXPECT_EQ(win()->TimerMIDI->interval(), 10);
    EXPECT_FALSE(win()->TimerMIDI->isActive());
    EXPECT_TRUE(win()->Serial1->IsOpen());
    EXPECT_EQ(win()->Serial1->SpeedSetting(), 13);
    EXPECT_EQ(Module1::numChannels, 24);
    EXPECT_EQ(Module1::topDMXchannel, 24);
    // The patch starts one to one, channel n on address n. It is indexed from 1 and holds its
    // addresses as text, hence the conversion.
    for (int i = 1; i <= 24; ++i) EXPECT_EQ(Module1::patch[i], QString::number(i));
    EXPECT_TRUE(MenuBar1::instance()->item("FadersLive")->isChecked());
}

class FirstRun : public ConsoleTest {
protected:
    // Set in the constructor because GoogleTest runs SetUp() right after it; in the test body it
    // would come too late to hold the start back.
    FirstRun() { startInSetUp = false; }
};

TEST_F(FirstRun, NoConfigurationMeansNoPortAndTheDefaultShow)
{
    // The file has to be gone before the console starts, or the stored settings would be read.
    removeConfigFile();
    startConsole();
    // With no stored choice the port number is -1, which leaves the port closed and brings up the
    // setup window.
    EXPECT_EQ(Module1::currentPortNumber, -1);
    EXPECT_EQ(Module1::currentShowFilename, "default.shw");
    EXPECT_EQ(Module1::currentShowPath, QDir(QCoreApplication::applicationDirPath()).filePath("default.shw"));
    EXPECT_FALSE(win()->Serial1->IsOpen());
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(winConfig::instance()->isVisible());
    // The default show ships beside the program: it opens without a box.
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join(u'|').toStdString();
    EXPECT_EQ(cueList()->windowTitle(), "Cue List: default.shw");
    EXPECT_EQ(cueList()->ListBox1->ListCount(), 1);
}

class StoredPort : public ConsoleTest {
protected:
    // The start is held back so that the test can write its own configuration first.
    StoredPort() { startInSetUp = false; }
};

TEST_F(StoredPort, AnIndexBeyondTheSystemsPortsShowsTheSetupWindowWithoutAMessage)
{
    // The index is worked out from the ports present, so it is out of range on whatever machine
    // runs the test: with three ports it is 5, with none it is 2.
    writeConfigFile({QString::number(serial::SystemPorts().size() + 2), "", "", "0 MIDIenabled", "0", "0"});
    startConsole();
    EXPECT_TRUE(winConfig::instance()->isVisible());
    EXPECT_TRUE(dialogs->messages().isEmpty());
    EXPECT_TRUE(sent().empty());
}

} // namespace

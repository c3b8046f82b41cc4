// Channel faders, fader groups and the two gates, driven as the operator
// would and checked on the frames the interface receives.
#include "console_fixture.h"

#include "console/win_main.h"
#include "showdata/module1_routines.h"

#include <QLabel>
#include <QTest>

namespace {

// Moves faders and checks the levels, labels and frames that result. Most tests select channels
// for the group, call sent() to discard earlier frames, move a fader and then look at what was
// sent. A move writes the level of the current mode and shifts the selected faders by the same
// amount. Mind the two ways of counting: moveFader and the widget arrays start at 0, while
// level(), selectChannel() and chanLevel start at 1.
class Faders : public ConsoleTest {
protected:
    void selectChannel(int channel) { click(win()->chanLabel[channel - 1]); }
    int level(int channel) const { return 100 - win()->Slider1[channel - 1]->value(); }
};

TEST_F(Faders, OneChangeWritesTheLevelTheLabelAndOneFrame)
{
    sent();
    moveFader(2, 40);
    EXPECT_EQ(Module1::chanLevel[3], 40);
    EXPECT_EQ(win()->SliderLabel1[2]->text(), "40");
    EXPECT_EQ(Module1::lastFaderLevel[2], 40);
    const auto f = frames();
    ASSERT_EQ(f.size(), 1u);
    // 40 percent of 255 is 102, and byte 2 belongs to channel 3.
    EXPECT_EQ(f[0][2], 102);
    for (int i = 1; i <= 24; ++i) {
        if (i == 3) continue;
        EXPECT_EQ(Module1::chanLevel[i], 0);
    }
}

TEST_F(Faders, AGroupFollowsAnyFaderWithOneFramePerMove)
{
    selectChannel(5);
    selectChannel(7);
    sent();
    moveFader(1, 20); // channel 2, not in the group
    EXPECT_EQ(level(5), 20);
    EXPECT_EQ(level(7), 20);
    EXPECT_EQ(Module1::chanLevel[5], 20);
    EXPECT_EQ(Module1::chanLevel[7], 20);
    auto f = frames();
    // Three channels changed but one frame went out: the members that were carried along send none
    // of their own.
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0][1], 51);
    EXPECT_EQ(f[0][4], 51);
    EXPECT_EQ(f[0][6], 51);

    moveFader(4, 50); // channel 5, a member: +30 for channel 7 only
    EXPECT_EQ(level(5), 50);
    EXPECT_EQ(level(7), 50);
    EXPECT_EQ(level(2), 20);
    EXPECT_EQ(frames().size(), 1u);
}

TEST_F(Faders, MembersAreClampedOneByOne)
{
    selectChannel(2);
    moveFader(1, 95);
    moveFader(0, 10); // +10: channel 2 stops at 100
    EXPECT_EQ(level(2), 100);
    // The drop starts from the clamped 100, not from the 105 the rise asked for, so the channel
    // ends at 90 and not at its earlier 95.
    moveFader(0, 0); // -10: channel 2 goes to 90
    EXPECT_EQ(level(2), 90);

    moveFader(0, 10);
    // Fader 1 is not in the group and stays at 10, which makes the next move a drop of 10.
    moveFader(1, 3);
    moveFader(0, 0); // -10 from level 3 stops at 0
    EXPECT_EQ(level(2), 0);
    EXPECT_EQ(Module1::chanLevel[2], 0);
}

TEST_F(Faders, BlindModeChangesOnlyBlindLevelsAndSendsNothing)
{
    selectChannel(4);
    win()->doBlind();
    sent();
    moveFader(0, 60);
    EXPECT_EQ(Module1::blindLevel[1], 60);
    EXPECT_EQ(Module1::blindLevel[4], 60);
    EXPECT_EQ(Module1::chanLevel[1], 0);
    EXPECT_EQ(Module1::chanLevel[4], 0);
    EXPECT_TRUE(sent().empty());
}

TEST_F(Faders, ClosedGateStillUpdatesTheFaderButMovesNoGroupAndSendsNothing)
{
    selectChannel(9);
    sent();
    Module1::enableFaders = false;
    moveFader(0, 70);
    Module1::enableFaders = true;
    EXPECT_EQ(win()->SliderLabel1[0]->text(), "70");
    EXPECT_EQ(Module1::chanLevel[1], 70);
    EXPECT_EQ(Module1::lastFaderLevel[0], 70);
    // With the gate open, channel 9 would have risen by 70 as well.
    EXPECT_EQ(level(9), 0);
    EXPECT_TRUE(sent().empty());
}

TEST_F(Faders, GrandMasterAlwaysSendsOneFrame)
{
    moveFader(0, 100);
    sent();
    win()->slGrandMaster->setValue(10);
    const auto f = frames();
    ASSERT_EQ(f.size(), 1u);
    // A slider value of 10 takes about a tenth off the full 255 rather than setting 10 percent.
    EXPECT_EQ(f[0][0], 229);
}

TEST_F(Faders, ChannelNumbersToggleSelectionAndUnGroupClearsIt)
{
    QLabel* label = win()->chanLabel[3];
    selectChannel(4);
    // selectedChannel counts from 0 like the labels, so channel 4 is entry 3.
    EXPECT_TRUE(Module1::selectedChannel[3]);
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(208, 208, 0));
    selectChannel(4);
    EXPECT_FALSE(Module1::selectedChannel[3]);
    EXPECT_FALSE(label->font().bold());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 160, 0));

    selectChannel(1);
    selectChannel(24);
    click(win()->btnUnGroup);
    for (int i = 0; i < 24; ++i) {
        EXPECT_FALSE(Module1::selectedChannel[i]);
        EXPECT_FALSE(win()->chanLabel[i]->font().bold());
    }
    // Were channel 24 still selected, this move would lift it to 50.
    moveFader(0, 50);
    EXPECT_EQ(level(24), 0);
}

} // namespace

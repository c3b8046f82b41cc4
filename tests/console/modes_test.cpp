// Blackout, Out, Full, Live and Blind.
#include "console_fixture.h"

#include "console/menubar.h"
#include "console/win_main.h"
#include "cuelist/win_cuelist.h"
#include "showdata/module1_routines.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Checks how blackout, Out, Full and the live and blind modes act on the faders, on the two sets
// of levels in Module1 and on the output. One row of faders serves both sets: a position goes to
// chanLevel in live mode and to blindLevel in blind mode. Blackout saves the fader positions when
// it goes on and puts them back when it goes off, so the mode at that moment decides which set
// receives them.
class Modes : public ConsoleTest {
protected:
    int faderLevel(int channel) const { return 100 - win()->Slider1[channel - 1]->value(); }
};

TEST_F(Modes, BlackoutPullsEverythingDownAndRestoresExactly)
{
    moveFader(0, 50);
    moveFader(1, 80);
    sent();
    click(win()->pbBlackout);
    EXPECT_TRUE(Module1::inBlackout);
    EXPECT_TRUE(win()->pbBlackout->font().bold());
    EXPECT_TRUE(win()->pbBlackout->font().underline());
    EXPECT_EQ(Module1::chanLevel[1], 0);
    EXPECT_EQ(Module1::chanLevel[2], 0);
    auto f = frames();
    ASSERT_FALSE(f.empty());
    // Several faders move, so several frames may arrive; the last one holds the finished look.
    EXPECT_EQ(f.back()[0], 0);
    EXPECT_EQ(f.back()[1], 0);

    click(win()->pbBlackout);
    EXPECT_FALSE(Module1::inBlackout);
    EXPECT_FALSE(win()->pbBlackout->font().bold());
    EXPECT_FALSE(win()->pbBlackout->font().underline());
    EXPECT_EQ(Module1::chanLevel[1], 50);
    EXPECT_EQ(Module1::chanLevel[2], 80);
    f = frames();
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(f.back()[0], 128);
    EXPECT_EQ(f.back()[1], 204);
}

TEST_F(Modes, BlackoutWithAGroupStillRestoresEveryLevel)
{
    moveFader(0, 50);
    moveFader(1, 80);
    moveFader(2, 30);
    // Channels 2 and 3 are grouped only after their levels are set, so the moves above stay
    // independent. During the restore, a rise of 50 on fader 1 must not be added to them.
    click(win()->chanLabel[1]);
    click(win()->chanLabel[2]);
    click(win()->pbBlackout);
    click(win()->pbBlackout);
    EXPECT_EQ(faderLevel(1), 50);
    EXPECT_EQ(faderLevel(2), 80);
    EXPECT_EQ(faderLevel(3), 30);
}

TEST_F(Modes, BlackoutInBlindChangesTheNextLookNotTheOutput)
{
    moveFader(0, 60);
    win()->doBlind();
    // Gives blind a level of its own, 40 against 60 live, so the checks can tell which set the
    // blackout cleared.
    moveFader(0, 40);
    sent();
    click(win()->pbBlackout);
    EXPECT_EQ(Module1::blindLevel[1], 0);
    EXPECT_EQ(Module1::chanLevel[1], 60);
    EXPECT_TRUE(sent().empty());
}

TEST_F(Modes, BlackoutOnInLiveThenOffInBlindWritesTheSavedPositionsIntoBlind)
{
    moveFader(0, 70);
    click(win()->pbBlackout);
    click(win()->pbBlind);
    // The saved 70 returns to the fader, but the fader now writes blind. The live level keeps the
    // 0 that blackout gave it.
    click(win()->pbBlackout);
    EXPECT_EQ(Module1::blindLevel[1], 70);
    EXPECT_EQ(Module1::chanLevel[1], 0);
}

TEST_F(Modes, OutAndFullLeaveBlackoutAlone)
{
    moveFader(4, 25);
    click(win()->pbBlackout);
    click(win()->pbAllFull);
    for (int c = 1; c <= 24; ++c) EXPECT_EQ(Module1::chanLevel[c], 100);
    EXPECT_TRUE(Module1::inBlackout);
    click(win()->pbAllOut);
    for (int c = 1; c <= 24; ++c) EXPECT_EQ(Module1::chanLevel[c], 0);
    // Full and Out moved every fader in between, yet 25 comes back: neither button overwrites the
    // saved positions.
    click(win()->pbBlackout); // back to the positions saved at blackout on
    EXPECT_EQ(Module1::chanLevel[5], 25);
    EXPECT_EQ(faderLevel(5), 25);
}

TEST_F(Modes, LiveAndBlindSwitchWhatTheFadersShow)
{
    moveFader(0, 30);
    // Written past the fader, which still shows 30, so only the switch to blind can bring 90 onto
    // it.
    Module1::blindLevel[1] = 90;
    click(win()->pbBlind);
    EXPECT_EQ(Module1::liveMode, 0);
    EXPECT_EQ(win()->lblLiveBlind->text(), "Blind");
    EXPECT_TRUE(win()->pbBlind->font().underline());
    EXPECT_FALSE(win()->pbLive->font().underline());
    EXPECT_TRUE(MenuBar1::instance()->item("FadersBlind")->isChecked());
    EXPECT_FALSE(MenuBar1::instance()->item("FadersLive")->isChecked());
    EXPECT_EQ(faderLevel(1), 90);
    // The fader moved to 90 during the switch; had it still counted as live, that move would have
    // overwritten this 30.
    EXPECT_EQ(Module1::chanLevel[1], 30);

    sent();
    click(win()->pbLive);
    EXPECT_EQ(Module1::liveMode, 1);
    EXPECT_EQ(win()->lblLiveBlind->text(), "Live");
    EXPECT_TRUE(win()->pbLive->font().underline());
    EXPECT_TRUE(MenuBar1::instance()->item("FadersLive")->isChecked());
    EXPECT_EQ(faderLevel(1), 30);
    EXPECT_EQ(Module1::blindLevel[1], 90);
    // Each fader that moved refreshed the output with the live look.
    const auto f = frames();
    // Only fader 1 differs between the two sets, 90 against 30, hence a single frame. 30 percent
    // of 255 is 76.5, sent as 77.
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0][0], 77);

    click(win()->pbLive); // already live: nothing changes, nothing is sent
    EXPECT_TRUE(sent().empty());
}

TEST_F(Modes, TheFadersMenuSwitchesTheModeToo)
{
    // The choice is made once with the console window and once with the cue list, and both must
    // reach the same liveMode: 0 is blind, 1 is live.
    MenuBar1::instance()->choose("FadersBlind", win());
    EXPECT_EQ(Module1::liveMode, 0);
    MenuBar1::instance()->choose("FadersLive", cueList());
    EXPECT_EQ(Module1::liveMode, 1);
}

} // namespace

// Load Next, Go to cue, Load Prev and Back over the rows of the cue list.
#include "console_fixture.h"

#include "console/win_main.h"
#include "cuelist/win_cuelist.h"
#include "platform/framework/listbox.h"
#include "showdata/module1_routines.h"

#include <QLabel>

namespace {

// Steps through a three-row cue list and checks which row waits in blind, which look is live and
// what reaches the output. SetUp adds Wash and Spot below the Blackout row, then calls sent() to
// drop the setup traffic, so that a later empty sent() speaks for the step alone. Index 0, 1 and 2
// stand for Blackout, Wash and Spot. A load puts a row into blind, and the next forward load makes
// that look live, so a cue needs two steps to reach chanLevel.
class Stepping : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        addCue("2", "Wash", "3", "4", {50, 50});
        addCue("3", "Spot", "1", "", {0, 0, 80});
        // Row 0 is "1 Blackout"; the console counts from it.
        sent();
    }
    fw::ListBox* list() const { return cueList()->ListBox1; }
    // The slider runs upside down: value 0 is full and 100 is out, so a slider at 20 reads as
    // level 80. Channels count from 1, the slider array from 0.
    int faderLevel(int channel) const { return 100 - win()->Slider1[channel - 1]->value(); }
};

TEST_F(Stepping, LoadNextMakesBlindLiveAndLoadsTheFollowingRow)
{
    click(win()->pbLoadNext);
    EXPECT_EQ(Module1::currentCueIndex, 1);
    EXPECT_EQ(list()->ListIndex(), 1);
    EXPECT_EQ(win()->lblNextCue->text(), "2 Wash");
    EXPECT_EQ(win()->lblFadeTime->text(), "3");
    EXPECT_TRUE(win()->lblFollowTime->isVisible());
    EXPECT_EQ(win()->lblFollowTime->text(), "4");
    EXPECT_EQ(Module1::currentFollow, "4");
    EXPECT_EQ(Module1::blindLevel[1], 50);
    EXPECT_EQ(cueList()->lblStatus->text(), "Cue: 2 Wash loaded into Blind.");
    // Live mode: the faders show the live look, which did not change.
    EXPECT_EQ(faderLevel(1), 0);
    EXPECT_TRUE(sent().empty());

    // What waited in blind goes live: Wash's 50 moves to chanLevel and to the fader. Spot takes
    // its place in blind, and as it has no follow, both follow labels disappear.
    click(win()->pbLoadNext);
    EXPECT_EQ(win()->lblCurrCue->text(), "2 Wash");
    EXPECT_EQ(Module1::chanLevel[1], 50);
    EXPECT_EQ(faderLevel(1), 50);
    EXPECT_FALSE(win()->lblFollowTime->isVisible());
    EXPECT_FALSE(win()->lblFollow->isVisible());
    // Load Next refreshes no output: the frame waits for the next change.
    EXPECT_TRUE(sent().empty());

    click(win()->pbLoadNext); // past the last row: back to row 0
    EXPECT_EQ(Module1::currentCueIndex, 0);
    EXPECT_EQ(win()->lblNextCue->text(), "1 Blackout");
}

TEST_F(Stepping, LoadNextAfterAPauseResetsTheCrossfaderWithoutAFrame)
{
    click(win()->pbLoadNext);
    win()->doGo();
    // Wash fades for 3 seconds, 180 ticks at 60 a second, so 90 ticks leave the crossfader midway
    // and its return to 255 is a real move.
    tick(90);
    click(win()->pbStop);
    // Drops the fade's own frames, which would otherwise fail the empty check below.
    sent();
    click(win()->pbLoadNext);
    EXPECT_EQ(win()->slXfader->value(), 255);
    EXPECT_TRUE(sent().empty());
}

TEST_F(Stepping, GoToCueFindsTheFirstRowWithThatNumberAndStarts)
{
    // Lands in row 3, behind Spot in row 2, so index 2 below shows that the search stops at the
    // first match.
    addCue("3", "Second three", "2", "", {});
    addCue("2.50", "Odd text", "2", "", {});
    win()->goCue(3);
    EXPECT_EQ(Module1::currentCueIndex, 2);
    EXPECT_EQ(win()->lblNextCue->text(), "3 Spot");
    EXPECT_TRUE(win()->Timer1->isActive());
    EXPECT_DOUBLE_EQ(Module1::fadeLength, 60.0);

    // Stops the timer first, so that an active timer at the end could only come from a goCue that
    // should have found nothing.
    win()->doPause();
    const QString before = win()->lblNextCue->text();
    win()->goCue(2.5); // the row reads "2.50": not the same text
    win()->goCue(0);
    EXPECT_EQ(win()->lblNextCue->text(), before);
    EXPECT_EQ(Module1::currentCueIndex, 2);
    EXPECT_FALSE(win()->Timer1->isActive());
}

TEST_F(Stepping, LoadPrevAndBackNeverStepBeforeTheFirstRow)
{
    click(win()->pbLoadNext);
    click(win()->pbLoadNext); // index 2
    const QString current = win()->lblCurrCue->text();
    click(win()->pbLoadPrev);
    EXPECT_EQ(Module1::currentCueIndex, 1);
    EXPECT_EQ(win()->lblNextCue->text(), "Wash"); // the name alone
    EXPECT_EQ(win()->lblCurrCue->text(), current);
    click(win()->pbLoadPrev);
    click(win()->pbLoadPrev);
    EXPECT_EQ(Module1::currentCueIndex, 0);
    EXPECT_EQ(win()->lblNextCue->text(), "Blackout");

    Module1::currentCueIndex = 1;
    click(win()->pbBack);
    EXPECT_EQ(Module1::currentCueIndex, 0);
    EXPECT_TRUE(win()->Timer1->isActive());
}

TEST_F(Stepping, LoadPrevKeepsTheFollowWaitOfTheCueLoadedBefore)
{
    click(win()->pbLoadNext); // Wash, follow 4
    click(win()->pbLoadPrev); // Blackout has none, but the follow is not reloaded
    EXPECT_EQ(win()->lblNextCue->text(), "Blackout");
    EXPECT_EQ(Module1::currentFollow, "4");
    EXPECT_TRUE(win()->lblFollowTime->isVisible());
    EXPECT_EQ(win()->lblFollowTime->text(), "4");
}

TEST_F(Stepping, RowsDeletedSinceTheLastLoadAreNeverRead)
{
    // Subtracting one would give 6, still past the end; Load Prev has to land on the last row, 2.
    Module1::currentCueIndex = 7; // beyond the last row
    click(win()->pbLoadPrev);
    EXPECT_EQ(Module1::currentCueIndex, 2);
    EXPECT_EQ(win()->lblNextCue->text(), "Spot");
    Module1::currentCueIndex = 9;
    click(win()->pbLoadNext);
    EXPECT_EQ(Module1::currentCueIndex, 0);

    list()->DeleteAllRows();
    // Read after the rows are gone: on an empty list the four steps below must leave this text
    // alone and start no fade.
    const QString next = win()->lblNextCue->text();
    click(win()->pbLoadNext);
    click(win()->pbLoadPrev);
    click(win()->pbBack);
    win()->goCue(1);
    EXPECT_EQ(win()->lblNextCue->text(), next);
    EXPECT_FALSE(win()->Timer1->isActive());
}

TEST_F(Stepping, LevelsOutsideTheRangeLoadWithinIt)
{
    addCue("4", "Odd cells", "1", "", {});
    // Level cells start at column 4 with channel 1. A 150 is cut to 100, -20 is raised to 0, and
    // text that is no number counts as 0.
    list()->SetCell(3, 4, QStringLiteral("150"));
    list()->SetCell(3, 5, QStringLiteral("-20"));
    list()->SetCell(3, 6, QStringLiteral("lots"));
    win()->goCue(4);
    EXPECT_EQ(Module1::blindLevel[1], 100);
    EXPECT_EQ(Module1::blindLevel[2], 0);
    EXPECT_EQ(Module1::blindLevel[3], 0);
}

TEST_F(Stepping, BlindModeShowsTheLoadedCueOnTheFaders)
{
    win()->doBlind();
    click(win()->pbLoadNext);
    EXPECT_EQ(faderLevel(1), 50);
    EXPECT_EQ(faderLevel(2), 50);
    click(win()->pbLoadNext);
    EXPECT_EQ(faderLevel(3), 80);
    EXPECT_EQ(faderLevel(1), 0);
    click(win()->pbLoadPrev);
    EXPECT_EQ(faderLevel(1), 50);
    EXPECT_TRUE(sent().empty());
}

TEST_F(Stepping, LoadedCuesNeverMoveTheFaderGroup)
{
    click(win()->chanLabel[9]); // channel 10 in the group
    click(win()->pbLoadNext);
    // If the rise of fader 1 from 0 to 50 counted as an operator's move, the group would carry
    // channel 10 up with it.
    win()->goCue(3); // Wash goes live: channels 1 and 2 to 50
    EXPECT_EQ(Module1::chanLevel[1], 50);
    EXPECT_EQ(Module1::chanLevel[10], 0);
    EXPECT_EQ(faderLevel(10), 0);
    // The live look reached the output at once.
    const auto f = frames();
    ASSERT_FALSE(f.empty());
    // 50 percent of 255 is 127.5, sent as 128. Frame bytes count from 0, so channel 10 is byte 9.
    EXPECT_EQ(f.back()[0], 128);
    EXPECT_EQ(f.back()[9], 0);

    win()->doBlind();
    click(win()->pbLoadPrev);
    EXPECT_EQ(Module1::blindLevel[10], 0);
}

} // namespace

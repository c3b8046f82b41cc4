// Go, the fade ticks, follow waits, Pause and Set time, on a hand-advanced
// clock; the crossfader, the labels and the frames are checked.
#include "console_fixture.h"

#include "console/win_main.h"
#include "cuelist/win_cuelist.h"
#include "platform/framework/ticks.h"
#include "showdata/module1_routines.h"

#include <QLabel>

#include <climits>
#include <cstdint>

namespace {

class Fade : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        addCue("2", "Wash", "2", "", {100});
        addCue("3", "Spot", "10", "", {0, 100});
        addCue("4", "Chase", "1", "5", {0, 0, 100});
        addCue("5", "End", "0", "", {0, 0, 0, 100});
        click(win()->pbLoadNext); // "2 Wash" waits in blind
        sent();
    }
    int xfader() const { return win()->slXfader->value(); }
    QString fadeLabel() const { return win()->lblFadeTime->text(); }
};

TEST_F(Fade, TwoSecondFadeHalfwayAtSixtyTicksAndDoneAtOneHundredTwenty)
{
    ASSERT_EQ(win()->lblNextCue->text(), "2 Wash");
    click(win()->pbGo);
    EXPECT_TRUE(win()->Timer1->isActive());
    tick(60);
    EXPECT_EQ(xfader(), 128);
    EXPECT_EQ(fadeLabel(), "1.0");
    auto f = frames();
    EXPECT_EQ(f.size(), 60u); // one frame per tick
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(f.back()[0], 128);

    tick(59);
    EXPECT_TRUE(win()->Timer1->isActive());
    tick(1);
    EXPECT_FALSE(win()->Timer1->isActive());
    f = frames();
    ASSERT_EQ(f.size(), 60u);
    EXPECT_EQ(f.back()[0], 255);
    // The next cue is loaded and the crossfader reset without a frame.
    EXPECT_EQ(xfader(), 255);
    EXPECT_EQ(win()->lblCurrCue->text(), "2 Wash");
    EXPECT_EQ(win()->lblNextCue->text(), "3 Spot");
    EXPECT_EQ(fadeLabel(), "10");
    EXPECT_EQ(Module1::chanLevel[1], 100);
    EXPECT_EQ(Module1::blindLevel[2], 100);
    EXPECT_EQ(emu->byte(0), 255);
}

TEST_F(Fade, ZeroEmptyAndNegativeTimesEndAtTheFirstTick)
{
    for (const char* time : {"0", "", "-5", "abc"}) {
        win()->lblFadeTime->setText(QString::fromLatin1(time));
        const int before = Module1::currentCueIndex;
        win()->doGo();
        tick(1);
        EXPECT_FALSE(win()->Timer1->isActive()) << time;
        EXPECT_EQ(Module1::currentCueIndex, before + 1) << time;
        EXPECT_EQ(xfader(), 255) << time;
        // The crossfader went to 0 (or stayed within range) for that tick only.
        for (const auto& f : frames()) EXPECT_EQ(f.size(), 24u);
        click(win()->pbLoadPrev);
    }
}

TEST_F(Fade, AHugeFadeTimeStillEnds)
{
    win()->lblFadeTime->setText(QStringLiteral("999999999999"));
    win()->doGo();
    EXPECT_LE(Module1::fadeLength, 10000.0 * 60);
    tick(static_cast<int>(Module1::fadeLength));
    EXPECT_FALSE(win()->Timer1->isActive());
}

TEST_F(Fade, FollowWaitCountsDownThenTheNextCueRunsByItself)
{
    win()->goCue(4); // "4 Chase", 1 s fade, follow 5
    EXPECT_TRUE(win()->lblFollowTime->isVisible());
    EXPECT_EQ(win()->lblFollowTime->text(), "5");
    tick(60);
    EXPECT_TRUE(Module1::doingFollow);
    EXPECT_TRUE(win()->Timer1->isActive());
    tick(30);
    EXPECT_EQ(win()->lblFollowTime->text(), "4.5");
    EXPECT_EQ(xfader(), 0); // the faded-in look stays out during the wait
    tick(269);
    EXPECT_TRUE(Module1::doingFollow);
    tick(1);
    EXPECT_FALSE(Module1::doingFollow);
    // "5 End" was loaded and its fade started without a key.
    EXPECT_EQ(win()->lblCurrCue->text(), "4 Chase");
    EXPECT_EQ(win()->lblNextCue->text(), "5 End");
    EXPECT_TRUE(win()->Timer1->isActive());
    EXPECT_EQ(Module1::chanLevel[3], 100);
    tick(1); // 0 s fade
    EXPECT_FALSE(win()->Timer1->isActive());
    EXPECT_EQ(Module1::chanLevel[4], 100);
}

TEST_F(Fade, PauseThenGoRestartsFromTheRemainingTime)
{
    win()->lblFadeTime->setText(QStringLiteral("10"));
    click(win()->pbGo);
    tick(300);
    click(win()->pbStop);
    EXPECT_FALSE(win()->Timer1->isActive());
    EXPECT_EQ(fadeLabel(), "5.0");
    const int held = xfader();
    tick(50);
    EXPECT_EQ(xfader(), held);
    frames();
    click(win()->pbGo);
    EXPECT_DOUBLE_EQ(Module1::fadeLength, 300.0);
    tick(1);
    EXPECT_GE(xfader(), 254);
    tick(299);
    EXPECT_FALSE(win()->Timer1->isActive());
}

TEST_F(Fade, GoDuringAFadeRestartsOverTheTimeShown)
{
    click(win()->pbGo);
    tick(30);
    EXPECT_EQ(fadeLabel(), "1.5");
    click(win()->pbGo);
    EXPECT_DOUBLE_EQ(Module1::fadeLength, 90.0);
    tick(1);
    EXPECT_GE(xfader(), 252);
}

TEST_F(Fade, PauseDuringAFollowThenGoRestartsTheWait)
{
    win()->goCue(4);
    tick(60 + 120); // two seconds into the wait
    click(win()->pbStop);
    EXPECT_TRUE(Module1::doingFollow);
    click(win()->pbGo);
    tick(299);
    EXPECT_TRUE(Module1::doingFollow);
    tick(1);
    EXPECT_FALSE(Module1::doingFollow);
}

TEST_F(Fade, TheCrossfaderMovedByHandIsTakenBackAtTheNextTick)
{
    click(win()->pbGo);
    tick(60);
    win()->slXfader->setValue(10);
    tick(1);
    EXPECT_EQ(xfader(), 125);
}

TEST_F(Fade, SetTimeShowsTheNumberAndTimesTheNextGo)
{
    win()->setTime(2.5);
    EXPECT_EQ(fadeLabel(), "2.5");
    win()->doGo();
    tick(149);
    EXPECT_TRUE(win()->Timer1->isActive());
    tick(1);
    EXPECT_FALSE(win()->Timer1->isActive());
}

// The tick counter runs on past 2^31 ticks (about 414 days of running): a
// fade that starts just before and ends after that point runs its course.
TEST_F(Fade, AFadeAcrossTwoToTheThirtyFirstTicksEndsOnTime)
{
    std::int64_t clock = std::int64_t{INT_MAX} - 30;
    fw::SetTickSource([&clock] { return clock; });
    click(win()->pbGo); // "2 Wash", two seconds
    for (int k = 0; k < 60; ++k) {
        ++clock;
        win()->Timer1_Action();
    }
    EXPECT_EQ(xfader(), 128);
    EXPECT_EQ(fadeLabel(), "1.0");
    for (int k = 0; k < 59; ++k) {
        ++clock;
        win()->Timer1_Action();
    }
    EXPECT_TRUE(win()->Timer1->isActive());
    ++clock;
    win()->Timer1_Action();
    EXPECT_FALSE(win()->Timer1->isActive());
    EXPECT_EQ(win()->lblCurrCue->text(), "2 Wash");
    EXPECT_EQ(Module1::chanLevel[1], 100);
}

} // namespace

// The keyboard command line, typed into the console window key by key.
#include "console_fixture.h"

#include "console/win_main.h"
#include "cuelist/win_cuelist.h"
#include "cuelist/win_newcue.h"
#include "showdata/module1_routines.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

class CommandLine : public ConsoleTest {
protected:
    void type(const QString& keys) { typeKeys(win(), keys); }
    // The sliders run upside down: value 0 is full level and value 100 is off. Channels count from
    // 1 and Slider1 from 0, hence the two conversions.
    int level(int channel) const { return 100 - win()->Slider1[channel - 1]->value(); }
};

TEST_F(CommandLine, ARangeAtALevelWithTheEcho)
{
    EXPECT_EQ(win()->lblCommand->text(), "command line");
    // The slash makes a range, "a" is echoed as the at sign, and the single digit 5 stands for 50
    // once Return is pressed.
    type("1/4a5");
    EXPECT_EQ(win()->lblCommand->text(), "1/4 @ 5");
    sent();
    type("\r");
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(level(c), 50) << c;
    EXPECT_EQ(level(5), 0);
    // Unlike Slider1, chanLevel is indexed by the channel number itself: entry 4 is channel 4, the
    // last one of the range.
    EXPECT_EQ(Module1::chanLevel[4], 50);
    EXPECT_EQ(win()->lblLastCmd->text(), "1/4 @ 50");
    EXPECT_EQ(win()->lblCommand->text(), "");
    EXPECT_EQ(frames().size(), 4u); // one per fader moved
}

TEST_F(CommandLine, LevelsAsTyped)
{
    // A single digit counts in tens, so 7 gives 70, while 05 and 55 are taken as they stand. F is
    // full, 150 is cut to 100 and -3 is raised to 0.
    const struct {
        const char* level;
        int expected;
    } cases[] = {{"05", 5}, {"F", 100}, {"f", 100}, {"150", 100}, {"0", 0}, {"7", 70}, {"55", 55}, {"-3", 0}};
    for (const auto& c : cases) {
        type(QStringLiteral("3@") + QString::fromLatin1(c.level) + QStringLiteral("\r"));
        EXPECT_EQ(level(3), c.expected) << c.level;
    }
}

// Levels far outside 0..100 end at the nearest limit, however many digits.
TEST_F(CommandLine, HugeLevelsEndAtTheLimits)
{
    // The first value lies within 32 bits, but ten times it does not; the last one exceeds even 64
    // bits.
    const struct {
        const char* level;
        int expected;
    } cases[] = {{"-214748365", 0}, {"-9999999999999", 0}, {"9999999999999", 100}, {"-99999999999999999999", 0}};
    for (const auto& c : cases) {
        // Starting from 50 makes sure that reaching either limit is a real change and not a
        // leftover of the previous case.
        type(QStringLiteral("1@50\r"));
        type(QStringLiteral("1@") + QString::fromLatin1(c.level) + QStringLiteral("\r"));
        EXPECT_EQ(level(1), c.expected) << c.level;
        EXPECT_EQ(Module1::cmdLevel, c.expected) << c.level;
        EXPECT_EQ(win()->lblLastCmd->text(), QStringLiteral("1 @ ") + QString::number(c.expected)) << c.level;
    }
}

TEST_F(CommandLine, ChannelsAndLevelCarryOver)
{
    type("3*\r"); // no at command before: level 0
    EXPECT_EQ(level(3), 0);
    type("2@50\r");
    type("@40\r"); // the channels of the last command
    EXPECT_EQ(level(2), 40);
    type("6@\r"); // the level of the last command
    EXPECT_EQ(level(6), 40);
    EXPECT_EQ(win()->lblLastCmd->text(), "6 @ 40");
}

TEST_F(CommandLine, RefusedRangesSetNothing)
{
    type("1@20\r");
    // One case for each refusal: a channel above 24, channel 0, a range running backwards and a
    // range whose end is too high.
    for (const char* bad : {"25@50\r", "0@50\r", "4/2@50\r", "1/30@50\r"}) {
        type(QString::fromLatin1(bad));
        EXPECT_EQ(win()->lblLastCmd->text(), "1 @ 20") << bad;
    }
    for (int c = 2; c <= 24; ++c) EXPECT_EQ(level(c), 0) << c;
}

TEST_F(CommandLine, TimeGoToCueRecordAndGo)
{
    addCue("12", "Twelve", "1", "", {0, 0, 90});
    type("2.5t");
    EXPECT_EQ(win()->lblFadeTime->text(), "2.5");
    EXPECT_EQ(win()->lblLastCmd->text(), "fadeTime: 2.5");
    type("12g");
    EXPECT_EQ(win()->lblLastCmd->text(), "Go Cue: 12");
    EXPECT_EQ(win()->lblNextCue->text(), "12 Twelve");
    EXPECT_TRUE(win()->Timer1->isActive());
    win()->doPause();
    type("G");
    EXPECT_EQ(win()->lblLastCmd->text(), "Go Cue: ");

    type("5@50r"); // the at command is dropped: cue 50 is recorded
    EXPECT_EQ(winNewCue::instance()->txtCueNum->text(), "50");
    EXPECT_EQ(win()->lblLastCmd->text(), "Record Cue: 50");
    winNewCue::instance()->hide();
    // Channel 5 still at 0 confirms that the typed "5@" never moved a fader.
    EXPECT_EQ(level(5), 0);

    type("9 "); // space is Go and drops the parameter
    EXPECT_EQ(win()->lblLastCmd->text(), "Go");
    EXPECT_TRUE(win()->Timer1->isActive());
    EXPECT_EQ(win()->lblCommand->text(), "");
}

TEST_F(CommandLine, OtherKeysAreIgnored)
{
    type("1");
    QTest::keyClick(win(), Qt::Key_Backspace);
    type("x?");
    EXPECT_EQ(win()->lblCommand->text(), "1");
    // The 1 typed earlier is still on the line, so the command is "1+3@5", and the level 5 means
    // 50.
    type("+3@5\r"); // "1+3" reads as channel 1
    EXPECT_EQ(level(1), 50);
    EXPECT_EQ(level(3), 0);
}

} // namespace

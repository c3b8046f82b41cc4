// The end of a show load: the loaded show's frame, with its patch and its
// length, always reaches the interface, also when no fader had to move.
#include "console_fixture.h"

#include "console/win_main.h"
#include "cuelist/win_cuelist.h"
#include "showdata/module1_routines.h"

#include <QFile>
#include <QPushButton>

namespace {

class LoadOutput : public ConsoleTest {};

TEST_F(LoadOutput, TheLoadEndsWithTheLoadedShowsFrame)
{
    struct Case {
        const char* what;
        bool blind;       // the console is in blind mode during the load
        int liveBefore;   // channel 1's live level before the load
    };
    const Case cases[] = {
        {"live, no fader moves", false, 100},
        {"blind, no fader moves", true, 100},
        {"live, channel 1 moves", false, 0},
    };
    const QString show = home.filePath(QStringLiteral("patched.shw"));
    {
        QFile f(show);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<show>\n<cues>\n1,Up,0,,100,\n</cues>\n<patch>\n1:30\n</patch>\n</show>\n");
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Back to the one-to-one patch of 24 addresses, channel 1 at its level.
        Module1::patch[1] = QStringLiteral("1");
        Module1::setTopDMX(24);
        click(win()->pbLive);
        moveFader(0, c.liveBefore);
        if (c.blind) click(win()->pbBlind);
        ASSERT_EQ(Module1::chanLevel[1], c.liveBefore);
        sent();

        dialogs->chooseNextFile(show);
        click(cueList()->btnLoad);
        ASSERT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join(u'|').toStdString();

        const auto cmds = sent();
        ASSERT_FALSE(cmds.empty());
        EXPECT_EQ(cmds.front().text, "N 1E 20"); // 30 addresses from now on
        std::vector<std::vector<int>> loaded;
        for (const auto& cmd : cmds)
            if (cmd.text.startsWith("W 0 ")) loaded.push_back(frameValues(cmd.text));
        ASSERT_FALSE(loaded.empty()) << "no frame of the loaded show went out";
        if (c.liveBefore == 100) {
            EXPECT_EQ(loaded.size(), 1u) << "one frame, not more";
        }
        EXPECT_EQ(cmds.back().text.left(4), "W 0 ") << "the load ends with the frame";
        ASSERT_EQ(loaded.back().size(), 30u);
        EXPECT_EQ(loaded.back()[29], 255);
        EXPECT_EQ(emu->byte(29), 0xFF);
    }
}

} // namespace

namespace {

class LoadOutputAtStartUp : public ConsoleTest {
protected:
    LoadOutputAtStartUp() { startInSetUp = false; }
};

TEST_F(LoadOutputAtStartUp, TheStoredShowsFrameGoesOutEvenAtTheFadersLevels)
{
    // Every level 0, as the faders start: no fader moves during the load.
    const QString show = home.filePath(QStringLiteral("dark.shw"));
    {
        QFile f(show);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<show>\n<cues>\n1,Dark,0,,0,\n</cues>\n<patch>\n1:30\n</patch>\n</show>\n");
    }
    writeConfigFile({"0", show, "dark.shw", "0 MIDIenabled", "0", "0"});
    startConsole();
    const auto cmds = sent();
    ASSERT_FALSE(cmds.empty());
    EXPECT_EQ(cmds.back().text, "W 0 " + QByteArray("0 ").repeated(30)) << "the loaded show's frame, 30 addresses";
    int frameCount = 0;
    for (const auto& c : cmds) frameCount += c.text.startsWith("W 0 ") ? 1 : 0;
    EXPECT_EQ(frameCount, 1);
}

} // namespace

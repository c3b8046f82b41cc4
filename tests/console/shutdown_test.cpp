// The console's shut-down: the show runs on while "Save Show?" is up, and a
// save that fails at quit offers one more place before the close goes on.
#include "console_fixture.h"

#include "console/win_main.h"
#include "cuelist/win_cuelist.h"
#include "platform/serial/serialport.h"
#include "showdata/module1_routines.h"

#include <QDir>
#include <QFile>
#include <QLabel>

namespace {

using Kind = fw::DialogRequest::Kind;

class ShutDown : public ConsoleTest {
protected:
    QString path(const char* name) const { return home.filePath(QString::fromLatin1(name)); }
    static QByteArray contents(const QString& p)
    {
        QFile f(p);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll();
    }
};

TEST_F(ShutDown, TheFadeRunsOnWhileSaveShowIsAsked)
{
    addCue("2", "Wash", "2", "", {100});
    click(win()->pbLoadNext);
    click(win()->pbGo);
    tick(10);
    sent();
    Module1::showChanged = true;

    std::vector<std::vector<int>> duringBox;
    bool timerOnDuringBox = false;
    dialogs->whileShowing([&](const fw::DialogRequest& r) {
        if (r.text != QStringLiteral("Save Show?")) return;
        timerOnDuringBox = win()->Timer1->isActive();
        tick(20); // a third of a second passes while the operator reads the box
        duringBox = frames();
    });
    dialogs->answerNext(fw::MsgResult::Cancel);
    win()->close();

    ASSERT_EQ(dialogs->messages(), QStringList{QStringLiteral("Save Show?")});
    EXPECT_TRUE(timerOnDuringBox);
    ASSERT_EQ(duringBox.size(), 20u) << "one frame per tick while the box is up";
    // Channel 1 keeps fading in: from tick 11 to tick 30 of 120.
    EXPECT_LT(duringBox.front()[0], duringBox.back()[0]);
    EXPECT_EQ(duringBox.back()[0], 255 - 191); // crossfader at 255 - 30/120 * 255, rounded
    // Once shut-down proceeds, the show stops.
    EXPECT_FALSE(win()->Timer1->isActive());
    EXPECT_FALSE(win()->TimerMIDI->isActive());
    EXPECT_FALSE(win()->Serial1->IsOpen());
}

struct RetryCase {
    const char* what;
    const char* secondPlace; // "" = the operator cancels the dialog
    bool secondFails;
};
void PrintTo(const RetryCase& c, std::ostream* os) { *os << c.what; }

class ShutDownAfterAFailedSave : public ShutDown, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(ShutDownAfterAFailedSave, OffersTheSaveDialogOnceThenCloses)
{
    const RetryCase& c = GetParam();
    // The show's own file cannot be written: a folder stands in its place.
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("show.shw")));
    if (c.secondFails) {
        ASSERT_TRUE(QDir(home.path()).mkdir(QString::fromLatin1(c.secondPlace)));
    }
    Module1::currentShowPath = path("show.shw");
    Module1::currentShowFilename = QStringLiteral("show.shw");
    addCue("2", "Kept", "1", "", {40});
    Module1::showChanged = true;
    const QByteArray oldConfig = contents(configPath());

    dialogs->answerNext(fw::MsgResult::Ok);
    dialogs->chooseNextFile(*c.secondPlace ? path(c.secondPlace) : QString());
    win()->close();

    const auto& asked = dialogs->requests();
    QStringList expected = {QStringLiteral("Save Show?"), QStringLiteral("Cant save show file: ") + path("show.shw")};
    if (c.secondFails) expected << QStringLiteral("Cant save show file: ") + path(c.secondPlace);
    EXPECT_EQ(dialogs->messages(), expected);
    int saveDialogs = 0;
    for (const auto& r : asked)
        if (r.kind == Kind::SaveFile) {
            ++saveDialogs;
            EXPECT_EQ(r.suggested, QStringLiteral("default.shw"));
        }
    EXPECT_EQ(saveDialogs, 1);
    // The save dialog comes right after the failure is reported.
    ASSERT_GE(asked.size(), 3u);
    EXPECT_EQ(asked[2].kind, Kind::SaveFile);

    const bool saved = *c.secondPlace && !c.secondFails;
    if (saved) {
        EXPECT_TRUE(contents(path(c.secondPlace)).contains("\n2,Kept,1,,40,"));
        EXPECT_FALSE(Module1::showChanged);
    } else {
        EXPECT_TRUE(Module1::showChanged);
    }
    // The close went on: configuration written (naming the show where it
    // now is), port closed, timers off.
    const QByteArray config = contents(configPath());
    EXPECT_NE(config, oldConfig);
    EXPECT_TRUE(config.contains((saved ? path(c.secondPlace) : path("show.shw")).toUtf8())) << config.constData();
    EXPECT_FALSE(win()->Serial1->IsOpen());
    EXPECT_FALSE(win()->Timer1->isActive());
}

INSTANTIATE_TEST_SUITE_P(Cases, ShutDownAfterAFailedSave,
                         ::testing::Values(RetryCase{"another place", "elsewhere.shw", false},
                                           RetryCase{"cancelled", "", false},
                                           RetryCase{"another place that fails too", "blocked.shw", true}),
                         [](const auto& info) {
                             return std::string(info.index == 0 ? "AnotherPlace"
                                                : info.index == 1 ? "Cancelled"
                                                                  : "AnotherPlaceThatFailsToo");
                         });

} // namespace

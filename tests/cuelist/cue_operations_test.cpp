// Record, To Live, To Blind, the double-click, Delete and New Show.
#include "console_fixture.h"

#include "console/menubar.h"
#include "console/win_main.h"
#include "cuelist/win_cuelist.h"
#include "cuelist/win_newcue.h"
#include "platform/framework/listbox.h"
#include "showdata/module1_routines.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// Works the cue list with mouse clicks and keys and checks what reaches the faders, the level
// arrays and the output. Module1 keeps two sets of levels, chanLevel for live and blindLevel for
// blind, and the faders show the set of the current mode. CueOps starts from three rows, Blackout,
// Wash and Spot; Show records its own cues through the dialog and plays them back. Output piles up
// until it is read, so a test calls sent() to drop the old bytes before the step it wants to
// measure.
class CueOps : public ConsoleTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the cues need a running console. The closing sent()
        // drops what the start put out, so each test begins with nothing pending.
        ConsoleTest::SetUp();
        addCue("2", "Wash", "3", "", {40, 60});
        addCue("3", "Spot", "1", "2", {0, 0, 100});
        sent();
    }
    fw::ListBox* list() const { return cueList()->ListBox1; }
    void selectRow(int r)
    {
        // visualRect() is in the viewport's coordinates, so the click has to go to the viewport
        // and not to the list itself.
        const QRect rect = list()->visualRect(list()->model()->index(r, 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
        // A failure here ends only this helper; the calling test still runs on.
        ASSERT_EQ(list()->ListIndex(), r);
    }
    void doubleClickRow(int r)
    {
        const QRect rect = list()->visualRect(list()->model()->index(r, 0));
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Takes a channel counted from 1 and undoes the inverted scale: channel 1 at slider value 60
    // gives level 40.
    int faderLevel(int channel) const { return 100 - win()->Slider1[channel - 1]->value(); }
};

TEST_F(CueOps, RecordCueFillsTheDialogFromTheSelectedRow)
{
    selectRow(1);
    click(cueList()->btnSaveCue);
    winNewCue* d = winNewCue::instance();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->txtCueNum->text(), "2");
    EXPECT_EQ(d->txtCueName->text(), "Wash");
    EXPECT_EQ(d->txtFadeTime->text(), "3");
    EXPECT_EQ(d->txtFollow->text(), "");
    // Opening the dialog is enough to mark the show as changed, and Cancel does not take the mark
    // back, as the second check shows.
    EXPECT_TRUE(Module1::showChanged);
    click(d->btnCancel);
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(Module1::showChanged);
    EXPECT_EQ(list()->ListCount(), 3);
}

TEST_F(CueOps, RecordFromTheCommandLineForcesTheNumber)
{
    selectRow(2);
    // The typed number replaces only the cue number; name and follow time still come from the
    // selected row, Spot.
    typeKeys(win(), QStringLiteral("7r"));
    winNewCue* d = winNewCue::instance();
    EXPECT_EQ(d->txtCueNum->text(), "7");
    EXPECT_EQ(d->txtCueName->text(), "Spot");
    EXPECT_EQ(d->txtFollow->text(), "2");
    EXPECT_EQ(win()->lblLastCmd->text(), "Record Cue: 7");
}

TEST_F(CueOps, RecordWithNoRowSelectedCannotOverwriteACue)
{
    // -1 means no selection. The number field then stays empty and OK is refused, so row 0 cannot
    // be overwritten by default.
    list()->SetListIndex(-1);
    MenuBar1::instance()->choose("CuesRecord", win());
    winNewCue* d = winNewCue::instance();
    EXPECT_EQ(d->txtCueNum->text(), "");
    click(d->btnOK);
    EXPECT_EQ(dialogs->messages(), QStringList{"Invalid Cue Number"});
    EXPECT_EQ(row(0)[1], "Blackout");
    EXPECT_EQ(list()->ListCount(), 3);
}

TEST_F(CueOps, ToLiveInBlindModeRecomputesTheOutputAndLeavesTheFaders)
{
    // In blind mode the faders show the blind levels, so a load into live changes chanLevel and
    // the output but must leave them at 0.
    win()->doBlind();
    selectRow(1);
    sent();
    click(cueList()->btnToLive);
    EXPECT_EQ(Module1::chanLevel[1], 40);
    EXPECT_EQ(Module1::chanLevel[2], 60);
    EXPECT_EQ(faderLevel(1), 0);
    EXPECT_EQ(cueList()->lblStatus->text(), "Cue: 2 Wash loaded into Live.");
    const auto f = frames();
    // No fader moves, so the output is worked out once and a single frame goes out. Levels are
    // percentages of 255: 40 gives 102 and 60 gives 153. Frames count from 0, so index 0 is
    // channel 1.
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0][0], 102);
    EXPECT_EQ(f[0][1], 153);
}

TEST_F(CueOps, ToLiveInLiveModeMovesTheFadersWhichSendTheOutput)
{
    selectRow(1);
    click(cueList()->btnToLive);
    EXPECT_EQ(faderLevel(1), 40);
    EXPECT_EQ(faderLevel(2), 60);
    // Here the moving faders cause the output, perhaps in several frames with only part of the cue
    // in them, so only the last one is compared.
    const auto f = frames();
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(f.back()[1], 153);
}

TEST_F(CueOps, ToBlindSendsNothing)
{
    selectRow(2);
    click(cueList()->btnToBlind);
    EXPECT_EQ(Module1::blindLevel[3], 100);
    EXPECT_EQ(faderLevel(3), 0);
    EXPECT_EQ(cueList()->lblStatus->text(), "Cue: 3 Spot loaded into Blind.");
    // Switching to blind puts the blind levels on the faders, which reveals the load made while
    // they still showed live.
    win()->doBlind();
    EXPECT_EQ(faderLevel(3), 100);
    selectRow(1);
    click(cueList()->btnToBlind);
    EXPECT_EQ(faderLevel(1), 40);
    // A load replaces the whole look: channel 3, left at 100 by Spot, goes back to 0 with Wash.
    // Nothing may have been sent at any point in this test.
    EXPECT_EQ(faderLevel(3), 0);
    EXPECT_TRUE(sent().empty());
}

TEST_F(CueOps, DoubleClickLoadsWhatTheFadersShow)
{
    doubleClickRow(1);
    EXPECT_EQ(Module1::currentCueIndex, 1);
    EXPECT_EQ(cueList()->lblStatus->text(), " Cue: 2 loaded.");
    EXPECT_EQ(Module1::chanLevel[1], 40);
    EXPECT_EQ(faderLevel(2), 60);
    auto f = frames();
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(f.back()[0], 102);

    win()->doBlind();
    // Columns 0 to 3 hold number, name, fade and follow time, and channel n is in column 3 + n, so
    // column 5 is channel 2.
    list()->SetCell(2, 5, QStringLiteral("lots"));
    doubleClickRow(2);
    EXPECT_EQ(Module1::blindLevel[3], 100);
    EXPECT_EQ(Module1::blindLevel[2], 0); // text without a number loads as 0
    EXPECT_EQ(Module1::chanLevel[1], 40);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(Module1::currentCueIndex, 2);
    click(win()->pbLoadNext); // stepping goes on from the clicked row
    // Row 2 is the last of three, so the next step wraps round to row 0.
    EXPECT_EQ(Module1::currentCueIndex, 0);
}

TEST_F(CueOps, LoadingACueNeverMovesTheFaderGroup)
{
    // Puts fader 6 in the group. Neither cue uses channel 6, so any level on it could only come
    // from the group following a loaded fader.
    click(win()->chanLabel[5]);
    selectRow(1);
    click(cueList()->btnToLive);
    doubleClickRow(2);
    EXPECT_EQ(faderLevel(6), 0);
    EXPECT_EQ(Module1::chanLevel[6], 0);
}

TEST_F(CueOps, DeleteAsksFirstAndNeedsASelection)
{
    selectRow(2);
    dialogs->answerNext(fw::MsgResult::Cancel);
    click(cueList()->btnDeleteCue);
    ASSERT_EQ(dialogs->requests().size(), 1u);
    EXPECT_EQ(dialogs->requests()[0].text, "Delete cue: 3: Spot");
    EXPECT_EQ(dialogs->requests()[0].title, "DeleteCue");
    EXPECT_EQ(dialogs->requests()[0].icon, fw::MsgIcon::Caution);
    EXPECT_EQ(list()->ListCount(), 3);
    // Also shows that the cues added in set-up did not mark the show as changed, so the mark
    // checked after the second delete comes from deleting.
    EXPECT_FALSE(Module1::showChanged);

    dialogs->answerNext(fw::MsgResult::Ok);
    EXPECT_TRUE(MenuBar1::instance()->choose("CuesDelete", win()));
    EXPECT_EQ(list()->ListCount(), 2);
    EXPECT_TRUE(Module1::showChanged);

    // Forgets the earlier questions, so that messages() holds only the answer to the delete
    // without a selection.
    dialogs->clear();
    list()->SetListIndex(-1);
    click(cueList()->btnDeleteCue);
    EXPECT_EQ(dialogs->messages(),
              QStringList{"First, you must click to select a cue to delete in the Cuelist."});
    EXPECT_EQ(list()->ListCount(), 2);
}

TEST_F(CueOps, NewShowAsksAndLeavesTheLevelsAlone)
{
    // moveFader() counts faders from 0, so this sets channel 1 to level 30. That level must
    // outlive the new show.
    moveFader(0, 30);
    Module1::showChanged = true;
    dialogs->answerNext(fw::MsgResult::Cancel);
    MenuBar1::instance()->choose("FileNewShow", cueList());
    EXPECT_EQ(list()->ListCount(), 3);
    EXPECT_EQ(dialogs->messages(), QStringList{"Erase current show?"});

    // From the console window the item does nothing.
    EXPECT_FALSE(MenuBar1::instance()->choose("FileNewShow", win()));

    MenuBar1::instance()->choose("FileNewShow", cueList());
    ASSERT_EQ(list()->ListCount(), 1);
    // The first five columns are number, name, fade time, follow time and channel 1's level.
    EXPECT_EQ(row(0).mid(0, 5), (QStringList{"1", "Blackout", "0", "", "0"}));
    EXPECT_EQ(list()->ListIndex(), -1);
    EXPECT_FALSE(Module1::showChanged);
    EXPECT_EQ(Module1::chanLevel[1], 30);

    // Nothing selected: the loads do nothing.
    sent();
    click(cueList()->btnToLive);
    click(cueList()->btnToBlind);
    EXPECT_EQ(Module1::chanLevel[1], 30);
    EXPECT_TRUE(sent().empty());
}

} // namespace

namespace {

// An operator records three looks with the faders and plays them back.
class Show : public ConsoleTest {
protected:
    void doubleClickRow(int r)
    {
        fw::ListBox* list = cueList()->ListBox1;
        const QRect rect = list->visualRect(list->model()->index(r, 0));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
};

TEST_F(Show, RecordThreeCuesAndPlayThemBack)
{
    fw::ListBox* list = cueList()->ListBox1;
    const struct {
        const char* number;
        const char* name;
        int channel;
    } looks[] = {{"1", "Warm", 1}, {"2", "Cold", 2}, {"3", "Both", 3}};
    for (const auto& look : looks) {
        // Clears the faders left from the previous look, so that each cue records its one channel
        // alone.
        click(win()->pbAllOut);
        moveFader(look.channel - 1, 100);
        click(cueList()->btnSaveCue);
        winNewCue* d = winNewCue::instance();
        for (auto [field, text] : {std::pair{d->txtCueNum, look.number}, std::pair{d->txtCueName, look.name},
                                   std::pair{d->txtFadeTime, "1"}, std::pair{d->txtFollow, ""}}) {
            // The dialog opens with the selected row's values, so each field is emptied before
            // typing. For the follow time nothing is typed afterwards, which leaves it blank.
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Delete);
            QTest::keyClicks(field, QString::fromLatin1(text));
        }
        QTest::keyClick(d->txtCueNum, Qt::Key_Return); // the default button
        EXPECT_FALSE(d->isVisible());
    }
    ASSERT_EQ(list->ListCount(), 3); // cue 1 was overwritten in place
    EXPECT_EQ(list->Cell(0, 1), "Warm");

    click(win()->pbAllOut);
    // To Blind loads the selected row, so row 0 is chosen to give live and blind the same look.
    list->SetListIndex(0);
    doubleClickRow(0);              // "Warm" live...
    click(cueList()->btnToBlind);   // ...and in blind, as a loaded show starts
    click(win()->pbLoadNext);
    EXPECT_EQ(win()->lblNextCue->text(), "2 Cold");
    sent();
    click(win()->pbGo);
    tick(60);
    const auto f = frames();
    // A fade of one second takes 60 ticks, with one frame per tick.
    ASSERT_EQ(f.size(), 60u);
    // Index 29 is the 30th of 60 frames. Half of 255 is 127.5, which comes out as 128 both on the
    // channel fading out and on the one fading in.
    EXPECT_EQ(f[29][0], 128); // halfway: both at half
    EXPECT_EQ(f[29][1], 128);
    EXPECT_EQ(f.back()[0], 0);
    EXPECT_EQ(f.back()[1], 255);
    EXPECT_EQ(win()->lblCurrCue->text(), "2 Cold");
    // The end of the fade has already loaded the following cue, so the second Go needs no Load
    // Next.
    EXPECT_EQ(win()->lblNextCue->text(), "3 Both");
    click(win()->pbGo);
    tick(60);
    sent(); // everything sent so far has reached the interface
    // These bytes count from 0 like the frames: byte 1 is channel 2, now faded out, and byte 2 is
    // channel 3, the one recorded in "Both".
    EXPECT_EQ(emu->byte(1), 0);
    EXPECT_EQ(emu->byte(2), 255);
}

} // namespace

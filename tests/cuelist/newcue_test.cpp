// The Save Cue dialog, typed into as the operator would.
#include "console_fixture.h"

#include "console/win_main.h"
#include "cuelist/win_cuelist.h"
#include "cuelist/win_newcue.h"
#include "platform/framework/listbox.h"
#include "showdata/module1_routines.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// Records cues through the Save Cue dialog and checks the row it writes, the list's order and
// selection, and the status text. Set-up adds cues 2 and 3 after the starting cue 1 and selects
// cue 2. Each test sets levels if it needs them, opens the dialog with the Save Cue button, fills
// the fields and presses OK. The levels recorded come from the console's faders at that moment,
// not from the selected row.
class SaveCue : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        addCue("2", "Wash", "3", "", {40});
        addCue("3", "Spot", "1", "", {0, 0, 100});
        // Row 1 is cue 2, the number a newly made dialog offers.
        list()->SetListIndex(1);
    }
    fw::ListBox* list() const { return cueList()->ListBox1; }
    winNewCue* dialog() const { return winNewCue::instance(); }
    void fill(const QString& number, const QString& name, const QString& time, const QString& follow)
    {
        // The dialog has to be opened before its fields are collected below, because a closed one
        // may have been destroyed.
        click(cueList()->btnSaveCue);
        const std::pair<QLineEdit*, QString> fields[] = {
            {dialog()->txtCueNum, number}, {dialog()->txtCueName, name},
            {dialog()->txtFadeTime, time}, {dialog()->txtFollow, follow}};
        for (const auto& [field, text] : fields) {
            field->selectAll();
            // Delete clears the field even when the new text is empty and no further key is sent.
            QTest::keyClick(field, Qt::Key_Delete);
            QTest::keyClicks(field, text);
        }
    }
    QStringList numbers() const
    {
        QStringList out;
        for (int r = 0; r < list()->ListCount(); ++r) out << list()->Cell(r, 0);
        return out;
    }
};

TEST_F(SaveCue, InvalidNumbersAreRefusedAndTheDialogStays)
{
    for (const char* bad : {"0", "-2", "abc", "", " 3"}) {
        // The message list is compared as a whole, so those of the previous case have to go first.
        dialogs->clear();
        fill(QString::fromLatin1(bad), "X", "1", "");
        click(dialog()->btnOK);
        EXPECT_EQ(dialogs->messages(), QStringList{"Invalid Cue Number"}) << bad;
        EXPECT_TRUE(dialog()->isVisible()) << bad;
        EXPECT_EQ(list()->ListCount(), 3) << bad;
        // A refused number leaves the dialog open, so it is cancelled before the next case presses
        // Save Cue again.
        click(dialog()->btnCancel);
    }
}

TEST_F(SaveCue, AnExistingNumberIsOverwrittenInPlace)
{
    moveFader(0, 70);
    fill("3", "Spot warm", "2.50", "");
    click(dialog()->btnOK);
    EXPECT_FALSE(dialog()->isVisible());
    ASSERT_EQ(list()->ListCount(), 3);
    const QStringList r = row(2);
    // The whole row is replaced: channel 1 now has the fader's 70, and the time 2.50 is stored as
    // 2.5.
    EXPECT_EQ(r.mid(0, 6), (QStringList{"3", "Spot warm", "2.5", "", "70", "0"}));
    EXPECT_EQ(cueList()->lblStatus->text(), "Cue: 3 saved.");
    EXPECT_EQ(list()->ListIndex(), 2);
}

TEST_F(SaveCue, ANumberThatDiffersInTextAddsARowSortedBesideTheOld)
{
    fill("3.0", "Again", "", "0");
    click(dialog()->btnOK);
    // "3.0" does not match "3" as text, so a row is added, yet its number is stored as 3. The
    // status line still shows it as typed.
    EXPECT_EQ(numbers(), (QStringList{"1", "2", "3", "3"}));
    EXPECT_EQ(cueList()->lblStatus->text(), "Cue: 3.0 saved.");
    // Both rows have the value 3, so the new one is found through the selection and not by a fixed
    // row.
    const int sel = list()->ListIndex();
    EXPECT_EQ(list()->Cell(sel, 1), "Again");
    EXPECT_EQ(list()->Cell(sel, 2), "0");
    EXPECT_EQ(list()->Cell(sel, 3), "0");
}

TEST_F(SaveCue, ANewNumberIsSortedIntoPlaceAndStaysSelected)
{
    fill("2.5", "Between", "1", "4");
    click(dialog()->btnOK);
    EXPECT_EQ(numbers(), (QStringList{"1", "2", "2.5", "3"}));
    EXPECT_EQ(list()->ListIndex(), 2);
    EXPECT_EQ(list()->Cell(2, 3), "4");
    // It can be gone to by its number.
    win()->goCue(2.5);
    EXPECT_EQ(win()->lblNextCue->text(), "2.5 Between");
}

TEST_F(SaveCue, BlindModeRecordsTheBlindLevels)
{
    // The live level of 10 is set first so that it differs from the blind 90, and the stored cell
    // shows which of the two was recorded.
    moveFader(0, 10);
    win()->doBlind();
    moveFader(0, 90);
    fill("4", "Blind look", "1", "");
    click(dialog()->btnOK);
    EXPECT_EQ(list()->Cell(list()->ListIndex(), 4), "90");
}

TEST_F(SaveCue, AnEmptyListGetsTheCueAsItsOnlyRow)
{
    list()->DeleteAllRows();
    click(cueList()->btnSaveCue);
    // Just the number is set; the other fields keep what the dialog shows when there is no cue to
    // select.
    dialog()->txtCueNum->setText("5");
    click(dialog()->btnOK);
    EXPECT_EQ(numbers(), QStringList{"5"});
}

TEST_F(SaveCue, TheCloseBoxDestroysTheDialogAndTheNextRecordMakesItAfresh)
{
    click(cueList()->btnSaveCue);
    dialog()->close();
    // Carries out the deferred deletion at once; until then the closed dialog would still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(winNewCue::exists());
    click(cueList()->btnSaveCue);
    EXPECT_TRUE(winNewCue::exists());
    EXPECT_EQ(dialog()->txtCueNum->text(), "2");
    EXPECT_EQ(dialog()->windowTitle(), "Save Cue");
    EXPECT_EQ(dialog()->size(), QSize(187, 184));
}

} // namespace

// The cue list window: its columns, the sort order, editing cells in place,
// resizing, keys and closing.
#include "console_fixture.h"
#include "wait.h"

#include "console/win_main.h"
#include "cuelist/win_cuelist.h"
#include "platform/framework/listbox.h"
#include "showdata/module1_routines.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenuBar>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

namespace {

// Drives the cue list window with real mouse and key events and checks the list box cells, the
// console's labels and the Module1 globals that the window shares with the console. The fixture
// finds the live list box, and its helper runs one whole edit, from the click that opens the
// editor to the Return that closes it. Tests that add no rows work on the single Blackout row the
// show starts with. Columns 0 to 3 hold number, name, time and follow, and columns 4 to 27 hold
// channels 1 to 24.
class CueList : public ConsoleTest {
protected:
    fw::ListBox* list() const { return cueList()->ListBox1; }
    // The operator clicks a cell, types, and presses Return.
    void editCell(int r, int c, const QString& text)
    {
        // visualRect answers in viewport coordinates, so the click has to go to the viewport and
        // not to the list box itself.
        const QRect rect = list()->visualRect(list()->model()->index(r, c));
        // Clicks far enough apart in time that two of them are no double-click.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center(),
                          QApplication::doubleClickInterval() + 1);
        // A failed ASSERT here leaves only this helper. The calling test goes on, so its next
        // check may fail as well.
        ASSERT_TRUE(list()->IsEditing()) << "no editor on " << r << "," << c;
        auto* editor = qobject_cast<QLineEdit*>(list()->indexWidget(list()->model()->index(r, c)));
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        // keyClicks with an empty text sends no key, and the selected old text would stay. Delete
        // is what empties the cell in that case.
        if (text.isEmpty()) QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_FALSE(list()->IsEditing());
    }
};

TEST_F(CueList, OpensBelowTheConsoleWithItsColumnsAndTheOneCueShow)
{
    EXPECT_EQ(cueList()->windowTitle(), "CueList");
    EXPECT_EQ(cueList()->x(), win()->frameGeometry().left());
    // height() leaves out the window frame while frameGeometry().top() includes it, so the 50 is
    // counted from the frame's top plus the inner height.
    EXPECT_EQ(cueList()->y(), win()->frameGeometry().top() + win()->height() + 50);
    ASSERT_EQ(list()->ColumnCount(), 28);
    const char* headings[] = {"Cue Num", "Name", "Time", "Follow"};
    const int widths[] = {50, 100, 40, 40};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(list()->Heading(c), QString::fromLatin1(headings[c]));
        EXPECT_EQ(list()->ColumnWidthOf(c), widths[c]);
    }
    // Channel i sits in column i + 3: channel 1 in column 4, channel 24 in column 27.
    for (int i = 1; i <= 24; ++i) {
        EXPECT_EQ(list()->Heading(i + 3), QString::number(i));
        EXPECT_EQ(list()->ColumnWidthOf(i + 3), 30);
    }
    ASSERT_EQ(list()->ListCount(), 1);
    QStringList blackout = {"1", "Blackout", "0", ""};
    for (int i = 0; i < 24; ++i) blackout << "0";
    EXPECT_EQ(row(0), blackout);
    EXPECT_EQ(list()->ListIndex(), 0);
    EXPECT_EQ(Module1::currentCueIndex, 0);
    EXPECT_EQ(win()->lblCurrCue->text(), "Blackout");
    EXPECT_FALSE(Module1::showChanged);
    EXPECT_EQ(list()->geometry(), QRect(1, 44, 815, 246));
}

TEST_F(CueList, SortsByTheValueOfTheCueNumber)
{
    list()->DeleteAllRows();
    // Sorted as text, "10" would come before "2". "x" has no numeric value and lands ahead of 1,
    // and "2.50" keeps its spelling after the sort.
    for (const char* n : {"10", "9", "1.5", "2", "1", "2.50", "x"}) addCue(QString::fromLatin1(n), {}, "0", "", {});
    list()->Sort();
    QStringList order;
    for (int r = 0; r < list()->ListCount(); ++r) order << list()->Cell(r, 0);
    EXPECT_EQ(order, (QStringList{"x", "1", "1.5", "2", "2.50", "9", "10"}));
}

TEST_F(CueList, EditedCellsAreCleanedUpByColumn)
{
    // A level outside 0..100 becomes 0 and is not clamped: 150 gives 0, while 100 stays. Fractions
    // of a level are cut, so 55.9 gives 55. An empty time becomes 0, but an empty follow stays
    // empty and so remains distinct from a follow of "0".
    const struct {
        int column;
        const char* typed;
        const char* stored;
    } cases[] = {
        {4, "150", "0"}, {4, "-5", "0"}, {4, "100", "100"}, {4, "", "0"}, {4, "55.9", "55"},
        {4, "abc", "0"}, {2, "", "0"}, {2, "2.50", "2.5"}, {3, "", ""}, {3, "0", "0"},
        {3, "4.0", "4"}, {1, "Wash 1, warm", "Wash 1, warm"},
    };
    // The cases share row 0, so each edit starts from what the one before stored. The empty level
    // follows the 100, which shows that the old value is really replaced.
    for (const auto& c : cases) {
        editCell(0, c.column, QString::fromLatin1(c.typed));
        EXPECT_EQ(list()->Cell(0, c.column), QString::fromLatin1(c.stored))
            << "column " << c.column << " typed '" << c.typed << "'";
    }
}

TEST_F(CueList, ClickingTheNumberOpensNoEditorButANameMarksTheShowChanged)
{
    const QRect number = list()->visualRect(list()->model()->index(0, 0));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, number.center());
    EXPECT_FALSE(list()->IsEditing());
    EXPECT_FALSE(Module1::showChanged);
    EXPECT_EQ(list()->ListIndex(), 0);

    const QRect name = list()->visualRect(list()->model()->index(0, 1));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, name.center());
    EXPECT_TRUE(list()->IsEditing());
    // The flag is already set when the editor opens, before any text has changed.
    EXPECT_TRUE(Module1::showChanged);
    list()->CommitEdit();
    EXPECT_EQ(list()->Cell(0, 1), "Blackout");
}

TEST_F(CueList, ResizingSizesTheList)
{
    // The menu bar sits inside the window here: the window's area below it
    // is the window the operator sizes.
    QWidget* area = cueList()->centralWidget();
    // The list reaches the bottom of the area at first: 44 + 246 = 290. After a resize its height
    // is the area's less 50, so 400 gives 350 and 6 pixels stay free below it.
    EXPECT_EQ(area->size(), QSize(816, 290));
    EXPECT_EQ(area->y(), cueList()->menuBar()->geometry().bottom() + 1);
    EXPECT_EQ(list()->geometry(), QRect(1, 44, 815, 246));

    // The operator drags the window's corner: the platform resizes the window.
    const int bar = cueList()->menuBar()->height();
    // The new size comes back through window events, so the test has to wait for it. The bar's
    // height is added because the expected sizes are those of the area below the menu.
    cueList()->windowHandle()->resize(900, 400 + bar);
    ASSERT_TRUE(tv::eventually([&] { return area->size() == QSize(900, 400); }));
    EXPECT_EQ(list()->geometry(), QRect(1, 44, 900, 350));
    EXPECT_EQ(area->height() - (list()->geometry().bottom() + 1), 6);

    cueList()->windowHandle()->resize(500, 200 + bar);
    ASSERT_TRUE(tv::eventually([&] { return area->size() == QSize(500, 200); }));
    EXPECT_EQ(list()->geometry(), QRect(1, 44, 500, 150));
}

TEST_F(CueList, KeysTypedThereReachTheCommandLine)
{
    // A single digit level counts in tens: 5 gives 50, both in the channel and in the echoed
    // command.
    typeKeys(cueList(), QStringLiteral("1@5\r"));
    EXPECT_EQ(Module1::chanLevel[1], 50);
    EXPECT_EQ(win()->lblLastCmd->text(), "1 @ 50");
}

TEST_F(CueList, TheOperatorCannotCloseIt)
{
    EXPECT_FALSE(cueList()->close());
    EXPECT_TRUE(cueList()->isVisible());
    EXPECT_FALSE(cueList()->windowFlags() & Qt::WindowCloseButtonHint);
}

TEST_F(CueList, CellColours)
{
    // Column 5 of row 0 is the level of channel 2.
    const QModelIndex cell = list()->model()->index(0, 5);
    EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(53, 29, 53));
    EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 200, 0));
}

} // namespace

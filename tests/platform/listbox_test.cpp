// The multi-column list box, driven as the windows and the operator use it.
#include "platform/framework/listbox.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count (its header is not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include <vector>

namespace {

using fw::ListBox;

// Fills a list: one string per row, cells separated by '|'.
void Fill(ListBox& list, const QStringList& rows)
{
    // AddRow takes only the first cell. LastIndex then names the new row, so the remaining cells
    // are set there. A string without '|' makes a row of one cell.
    for (const QString& row : rows) {
        const QStringList cells = row.split('|');
        list.AddRow(cells.first());
        for (int c = 1; c < cells.size(); ++c)
            list.SetCell(list.LastIndex(), c, cells[c]);
    }
}

// Reads through Cell in row order, so the result shows the rows as they stand after a removal or a
// sort.
QStringList Column(const ListBox& list, int column)
{
    QStringList texts;
    for (int r = 0; r < list.ListCount(); ++r)
        texts << list.Cell(r, column);
    return texts;
}

// ---- Rows and cells ----

TEST(ListBoxRows, RemoveRowKeepsLastIndexOnTheRowAddedLast)
{
    // One removal from five rows, with "e" added last at index 4. Removing row 0 moves "e" to 3,
    // removing row 4 leaves no last added row and gives -1, and an index outside the list changes
    // nothing.
    struct Case {
        int remove;
        int lastIndex;
        QStringList left;
    };
    const Case cases[] = {
        {0, 3, {"b", "c", "d", "e"}},        // before the last added: it moves up
        {4, -1, {"a", "b", "c", "d"}},       // the last added itself
        {5, 4, {"a", "b", "c", "d", "e"}},   // out of range: nothing
        {-1, 4, {"a", "b", "c", "d", "e"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remove);
        ListBox list;
        Fill(list, {"a", "b", "c", "d", "e"});
        ASSERT_EQ(list.LastIndex(), 4);
        list.RemoveRow(c.remove);
        EXPECT_EQ(list.LastIndex(), c.lastIndex);
        EXPECT_EQ(Column(list, 0), c.left);
        // The view reads the model, so its row count has to follow the list's own.
        EXPECT_EQ(list.model()->rowCount(), c.left.size());
    }
}

// Bytes the program holds from the allocator now.
size_t AllocatedBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

TEST(ListBoxRows, ARowHoldsOnlyItsCellsHoweverWideTheList)
{
    ListBox list;
    list.SetColumnCount(1024);
    list.AddRow(QStringLiteral("wide"));
    for (int c = 1; c < 1024; ++c) list.SetCell(0, c, QStringLiteral("x"));

    constexpr int kRows = 20000;
    const size_t before = AllocatedBytes();
    for (int r = 0; r < kRows; ++r) list.AddRow(QString());
    const size_t perRow = (AllocatedBytes() - before) / kRows;
    // One empty cell and the row's own bookkeeping, not room for 1,024 cells.
    EXPECT_LT(perRow, 256u) << perRow << " bytes for each row of one cell";
    EXPECT_EQ(list.Cell(kRows, 1023), "");
    EXPECT_EQ(list.Cell(0, 1023), "x");
}

TEST(ListBoxRows, AddRowsAppendsWholeRowsAndTellsTheViewOnce)
{
    ListBox list;
    list.SetColumnCount(3);
    list.AddRow(QStringLiteral("first"));
    QSignalSpy inserted(list.model(), &QAbstractItemModel::rowsInserted);
    list.AddRows({{"1", "a", "b", "beyond"}, {"2"}, {}});
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(list.ListCount(), 4);
    EXPECT_EQ(list.LastIndex(), 3);
    EXPECT_EQ(list.ColumnCount(), 3);
    EXPECT_EQ(Column(list, 0), (QStringList{"first", "1", "2", ""}));
    EXPECT_EQ(list.Cell(1, 2), "b");
    EXPECT_EQ(list.Cell(1, 3), "beyond"); // kept beyond the columns, as SetCell keeps it
    EXPECT_EQ(list.Cell(2, 1), "");
    list.AddRows({});
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(list.LastIndex(), 3);
}

TEST(ListBoxRows, DeleteAllRowsEmptiesTheListAndTellsOfTheLostSelection)
{
    ListBox list;
    EXPECT_EQ(list.LastIndex(), -1);
    Fill(list, {"a", "b", "c"});
    list.SetListIndex(1);
    // Created after the selection is made, so it counts only the signal that comes from emptying
    // the list.
    QSignalSpy selection(&list, &ListBox::SelectionChanged);

    list.DeleteAllRows();

    EXPECT_EQ(list.ListCount(), 0);
    EXPECT_EQ(list.LastIndex(), -1);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(selection.count(), 1);
    list.AddRow("new");
    // Numbering starts again at 0; nothing of the old rows is carried over.
    EXPECT_EQ(list.LastIndex(), 0);
    EXPECT_EQ(list.Cell(0, 0), "new");
}

TEST(ListBoxCells, ReadsAndWritesOutsideTheListAreHarmless)
{
    ListBox list;
    list.SetColumnCount(3);
    Fill(list, {"a|a1", "b"});

    // The list has rows 0 and 1 and columns 0 to 2, so {2, 0} and {0, 3} are the first positions
    // past the ends. {1, 1} lies inside, but row "b" was given no second cell, and that too reads
    // as empty.
    const std::pair<int, int> outside[] = {{-1, 0}, {2, 0}, {0, -1}, {0, 3}, {1, 1}, {99, 99}};
    for (auto [row, column] : outside)
        EXPECT_EQ(list.Cell(row, column), "") << row << "," << column;

    // Row 2 equals the row count; writing there must not append a row.
    list.SetCell(2, 0, "x");
    list.SetCell(-1, 0, "x");
    list.SetCell(0, -1, "x");
    EXPECT_EQ(list.ListCount(), 2);
    EXPECT_EQ(Column(list, 0), (QStringList{"a", "b"}));
    EXPECT_EQ(list.Cell(0, 1), "a1");
}

TEST(ListBoxCells, TextBeyondTheColumnsIsKeptAndShownOnceTheColumnExists)
{
    ListBox list;
    list.SetColumnCount(2);
    list.AddRow("a");
    // Column 4 does not exist while there are two columns. Cell still returns the stored text, but
    // the model keeps reporting two columns, so the view does not show it.
    list.SetCell(0, 4, "hidden");

    EXPECT_EQ(list.Cell(0, 4), "hidden");
    EXPECT_EQ(list.model()->columnCount(), 2);

    list.SetColumnCount(5);
    EXPECT_EQ(list.model()->index(0, 4).data().toString(), "hidden");

    // A count of zero is raised to one. Narrowing the list hides the text in column 4 without
    // discarding it.
    list.SetColumnCount(0);
    EXPECT_EQ(list.ColumnCount(), 1);
    EXPECT_EQ(list.Cell(0, 4), "hidden");
}

// ---- Columns ----

TEST(ListBoxColumns, HeadingsAndFixedWidths)
{
    ListBox list;
    list.SetColumnCount(3);
    EXPECT_TRUE(list.verticalHeader()->isHidden());

    list.SetHasHeading(true);
    EXPECT_FALSE(list.horizontalHeader()->isHidden());
    list.SetHeading(1, "Cue");
    EXPECT_EQ(list.Heading(1), "Cue");
    EXPECT_EQ(list.model()->headerData(1, Qt::Horizontal).toString(), "Cue");
    // A column without a heading gives an empty string.
    EXPECT_EQ(list.Heading(7), "");
    list.SetHasHeading(false);
    EXPECT_TRUE(list.horizontalHeader()->isHidden());

    list.SetColumnWidth(1, 77);
    EXPECT_EQ(list.ColumnWidthOf(1), 77);
    // Fixed mode keeps the header from resizing the column, whether by dragging or by stretching.
    EXPECT_EQ(list.horizontalHeader()->sectionResizeMode(1), QHeaderView::Fixed);

    // A width asked for before the column exists applies when it comes.
    list.SetColumnWidth(5, 33);
    list.SetColumnCount(6);
    EXPECT_EQ(list.columnWidth(5), 33);
    EXPECT_EQ(list.horizontalHeader()->sectionResizeMode(5), QHeaderView::Fixed);
}

// ---- Selection ----

TEST(ListBoxSelection, SetListIndexSelectsOneRowAndOutOfRangeClears)
{
    ListBox list;
    Fill(list, {"a", "b", "c"});
    QSignalSpy selection(&list, &ListBox::SelectionChanged);

    list.SetListIndex(1);
    EXPECT_EQ(list.ListIndex(), 1);
    EXPECT_EQ(selection.count(), 1);
    list.SetListIndex(1);
    EXPECT_EQ(selection.count(), 1) << "no change, no signal";

    for (int outside : {3, -1, -5}) {
        // Selecting row 2 again gives every round a selection to lose. This emits a signal of its
        // own, so the count is taken after it and the clearing must add exactly one. Index 3 is
        // the first past the end.
        list.SetListIndex(2);
        const int before = static_cast<int>(selection.count());
        list.SetListIndex(outside);
        EXPECT_EQ(list.ListIndex(), -1) << outside;
        EXPECT_EQ(selection.count(), before + 1) << outside;
    }
}

// ---- Sorting ----

TEST(ListBoxSort, CustomCompareGetsRowsAsTheyStoodAndTheSelectionFollows)
{
    ListBox list;
    list.SetColumnCount(2);
    Fill(list, {"10|a", "9|b", "1.5|c", "2|d", "1|e"});
    // Keys by the row indexes before the sort: a comparison handed the
    // indexes of rows already moved would sort wrongly.
    std::vector<double> keys;
    // Taken before the sort and not updated, so keys[a] is right only if the comparison is given
    // the row numbers from before the sort.
    for (int r = 0; r < list.ListCount(); ++r)
        keys.push_back(list.Cell(r, 0).toDouble());
    int calls = 0;
    // Returns a negative, zero or positive number for less, equal or greater. It holds keys and
    // calls by reference, so it can be used only while they exist.
    list.SetCompareRows([&](int a, int b, int column) {
        ++calls;
        EXPECT_EQ(column, 0);
        return keys[a] < keys[b] ? -1 : (keys[a] > keys[b] ? 1 : 0);
    });
    list.SetSortedColumn(0);
    list.SetListIndex(3);   // "2"
    QSignalSpy selection(&list, &ListBox::SelectionChanged);

    list.Sort();

    // Shows that the hook was used. Plain text order would put "10" before "2", so the expected
    // order below is also possible only with the numbers.
    EXPECT_GT(calls, 0);
    EXPECT_EQ(Column(list, 0), (QStringList{"1", "1.5", "2", "9", "10"}));
    EXPECT_EQ(Column(list, 1), (QStringList{"e", "c", "d", "b", "a"}));
    // The selected "2" was row 3 and is now third, at index 2. The index changed but the row did
    // not, hence no signal.
    EXPECT_EQ(list.ListIndex(), 2);
    EXPECT_EQ(list.Cell(list.ListIndex(), 1), "d");
    EXPECT_EQ(selection.count(), 0) << "the same row stays selected";
    // The row added last, "1", moved from index 4 to 0 and LastIndex went with it.
    EXPECT_EQ(list.Cell(list.LastIndex(), 0), "1") << "LastIndex follows the row added last";
}

TEST(ListBoxSort, TextCompareOnTheSortColumnIsStableAndIgnoresCase)
{
    // Enough rows that an unstable sort would show.
    ListBox list;
    list.SetColumnCount(2);
    // Dealt out in turn, so odd rows get "a" or "A" and even rows "b" or "B". A comparison that
    // minded case would part "a" from "A" and break the expected order.
    const QString keys[] = {"b", "a", "B", "A"};
    QStringList aRows, bRows;
    for (int i = 0; i < 40; ++i) {
        // Column 0 holds the order of adding, which makes a swap between equal keys visible.
        list.AddRow(QString::number(i));
        list.SetCell(i, 1, keys[i % 4]);
        (i % 2 ? aRows : bRows) << QString::number(i);
    }
    list.SetSortedColumn(1);

    list.Sort();

    // The odd numbers in the order they were added, then the even ones.
    EXPECT_EQ(Column(list, 0), aRows + bRows);

    // A comparison that finds every row equal moves nothing.
    list.SetCompareRows([](int, int, int) { return 0; });
    list.Sort();
    EXPECT_EQ(Column(list, 0), aRows + bRows);
}

// ---- Colours ----

TEST(ListBoxColours, HooksPaintTheCellsTheyChoose)
{
    ListBox list;
    list.SetColumnCount(3);
    Fill(list, {"a|b|c", "d|e|f"});
    list.resize(400, 200);
    // The pixels are read from a real painting of the list, so it needs a size and has to be shown
    // first.
    list.show();
    QCoreApplication::processEvents();

    // Without a hook the model gives no colour at all, which leaves the cell to the view's own
    // palette.
    EXPECT_FALSE(list.model()->index(1, 2).data(Qt::BackgroundRole).isValid());

    // An invalid QColor means the hook has no colour for that cell.
    list.SetCellBackground([](int row, int column) {
        return row == 1 && column == 2 ? QColor(Qt::red) : QColor();
    });
    list.SetCellTextColour([](int row, int column) {
        return row == 0 && column == 1 ? QColor(Qt::blue) : QColor();
    });
    QCoreApplication::processEvents();

    const QImage shot = list.viewport()->grab().toImage();
    // visualRect answers in viewport coordinates, the same as those of the grabbed picture.
    const QRect red = list.visualRect(list.model()->index(1, 2));
    const QRect other = list.visualRect(list.model()->index(1, 1));
    // A point 3 pixels in from the corner lies on the background, clear of the cell's edge. The
    // neighbouring cell is sampled alike to show that the colour stays in its own cell.
    EXPECT_EQ(shot.pixelColor(red.topLeft() + QPoint(3, 3)), QColor(Qt::red));
    EXPECT_NE(shot.pixelColor(other.topLeft() + QPoint(3, 3)), QColor(Qt::red));
    EXPECT_EQ(qvariant_cast<QBrush>(list.model()->index(0, 1).data(Qt::ForegroundRole)).color(),
              QColor(Qt::blue));
    EXPECT_FALSE(list.model()->index(1, 1).data(Qt::ForegroundRole).isValid());
}

// ---- The operator: mouse and keys ----

class ListBoxMouse : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window is the parent and deletes both children, so the fixture keeps plain pointers
        // and frees nothing.
        list = new ListBox(&window);
        elsewhere = new QLineEdit(&window);
        elsewhere->setGeometry(0, 210, 100, 20);
        // Records the reports in the order they come; tests compare the whole list, so a repeated
        // report fails too.
        QObject::connect(list, &ListBox::CellAction,
                         [this](int row, int column) { actions.emplace_back(row, column); });
        list->SetColumnCount(3);
        Fill(*list, {"1|one|x", "2|two|y", "3|three|z"});
        list->setGeometry(0, 0, 400, 200);
        window.resize(400, 240);
        // Clicks are aimed with visualRect and sent to the viewport, so the layout must be done
        // before a test starts.
        window.show();
        QCoreApplication::processEvents();
    }

    QPoint At(int row, int column) const
    {
        return list->visualRect(list->model()->index(row, column)).center();
    }

    void Click(int row, int column) { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, At(row, column)); }

    // The editor open now (closed ones may linger until deleted).
    QLineEdit* Editor() const
    {
        // Searches below the list only, so the line edit beside it in the window is not mistaken
        // for an editor.
        for (QLineEdit* line : list->findChildren<QLineEdit*>()) {
            if (line->isVisible())
                return line;
        }
        return nullptr;
    }

    // Clicks edit the cell clicked, in columns 1 and 2.
    void EditOnClick()
    {
        // Returning true tells the list that the click is used up and must not select the row.
        // Column 0 returns false and keeps the normal selection.
        list->SetCellClickHook([this](int row, int column) {
            clicks.emplace_back(row, column);
            if (column == 0)
                return false;
            list->EditCell(row, column);
            return true;
        });
    }

    // Declared before the window: closing it ends a running edit, which
    // still reports here.
    std::vector<std::pair<int, int>> clicks;
    std::vector<std::pair<int, int>> actions;
    QWidget window;
    ListBox* list = nullptr;
    QLineEdit* elsewhere = nullptr;
};

TEST_F(ListBoxMouse, ClickOpensEditorAndReturnStoresTheTyping)
{
    EditOnClick();

    Click(1, 2);

    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{1, 2}}));
    ASSERT_TRUE(list->IsEditing());
    QLineEdit* editor = Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "y");
    EXPECT_EQ(list->ListIndex(), -1) << "the hook took the click";

    // The typed text replaces the "y" instead of following it: the editor opens with its text
    // selected, and the cell ends as "Go 5".
    QTest::keyClicks(editor, "Go 5");
    QTest::keyClick(editor, Qt::Key_Return);

    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(list->Cell(1, 2), "Go 5");
    EXPECT_EQ(actions, (std::vector<std::pair<int, int>>{{1, 2}}));
}

TEST_F(ListBoxMouse, HandlerMayRewriteTheCellAndUnchangedTextStillReports)
{
    EditOnClick();
    // Connected after the fixture's recorder, so the report is recorded first. This handler then
    // writes to the cell while the signal is still being sent, and its text must outlast the
    // commit.
    QObject::connect(list, &ListBox::CellAction, [this](int row, int column) {
        list->SetCell(row, column, list->Cell(row, column).toUpper());
    });

    Click(0, 1);
    ASSERT_TRUE(list->IsEditing());
    // Nothing was typed, yet ending the edit still stores and reports the cell.
    list->CommitEdit();

    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(actions, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(list->Cell(0, 1), "ONE");
    EXPECT_EQ(list->model()->index(0, 1).data().toString(), "ONE");
    list->CommitEdit();
    EXPECT_EQ(actions.size(), 1u) << "no edit running, nothing to report";
}

TEST_F(ListBoxMouse, EscapeDropsTheTyping)
{
    EditOnClick();

    Click(2, 1);
    ASSERT_NE(Editor(), nullptr);
    QTest::keyClicks(Editor(), "gone");
    QTest::keyClick(Editor(), Qt::Key_Escape);

    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(list->Cell(2, 1), "three");
    // Escape ends the edit without a report, so handlers cannot take it for a change.
    EXPECT_TRUE(actions.empty());
}

TEST_F(ListBoxMouse, ClickingAnotherCellEndsTheEditFirst)
{
    EditOnClick();

    Click(0, 1);
    ASSERT_NE(Editor(), nullptr);
    QTest::keyClicks(Editor(), "first");
    // The first edit must be stored and reported before the hook opens the second. Were the order
    // reversed, "first" could be lost or land in the wrong cell.
    Click(2, 2);

    EXPECT_EQ(actions, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(list->Cell(0, 1), "first");
    ASSERT_TRUE(list->IsEditing());
    EXPECT_EQ(Editor()->text(), "z");
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{0, 1}, {2, 2}}));
}

TEST_F(ListBoxMouse, FocusLeavingTheEditorEndsTheEdit)
{
    EditOnClick();
    Click(1, 1);
    QLineEdit* editor = Editor();
    ASSERT_NE(editor, nullptr);
    // Without focus to begin with, moving it away would prove nothing, so the test stops here.
    ASSERT_TRUE(editor->hasFocus()) << "the window is not active: focus cannot be checked";
    QTest::keyClicks(editor, "moved");

    elsewhere->setFocus(Qt::MouseFocusReason);

    EXPECT_FALSE(list->IsEditing());
    EXPECT_EQ(list->Cell(1, 1), "moved");
    EXPECT_EQ(actions, (std::vector<std::pair<int, int>>{{1, 1}}));
}

TEST_F(ListBoxMouse, ClickSelectsTheRowUnlessTheHookTakesIt)
{
    for (bool takes : {true, false}) {
        SCOPED_TRACE(takes);
        // Clears what the round before selected, and does so before the spy exists so that it is
        // not counted.
        list->SetListIndex(-1);
        clicks.clear();
        list->SetCellClickHook([&](int row, int column) {
            clicks.emplace_back(row, column);
            return takes;
        });
        QSignalSpy selection(list, &ListBox::SelectionChanged);

        Click(2, 1);

        EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{2, 1}}));
        EXPECT_FALSE(list->IsEditing());
        EXPECT_EQ(list->ListIndex(), takes ? -1 : 2);
        EXPECT_EQ(selection.count(), takes ? 0 : 1);
    }
}

TEST_F(ListBoxMouse, DoubleClickSelectsTheRowThenReports)
{
    // Neither a row nor the -1 for no selection, so a handler that did not run shows up as -2.
    int selectedWhenReported = -2;
    // Reads the selection while the signal is being sent. A handler acts on the selected row, so
    // the list must have moved from row 0 to row 2 by then.
    QObject::connect(list, &ListBox::DoubleClick, [&] { selectedWhenReported = list->ListIndex(); });
    QSignalSpy doubleClick(list, &ListBox::DoubleClick);
    list->SetListIndex(0);

    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, At(2, 1));

    EXPECT_EQ(doubleClick.count(), 1);
    EXPECT_EQ(selectedWhenReported, 2);
    EXPECT_EQ(list->ListIndex(), 2);
}

// A window that records the keys that reach it.
class KeyWindow : public QWidget {
public:
    std::vector<int> keys;

protected:
    // Qt passes a key event to the parent when the child ignores it, so only keys the list left
    // alone are recorded here.
    void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

TEST(ListBoxKeys, CharacterKeysReachTheWindowNavigationKeysMoveTheSelection)
{
    KeyWindow window;
    auto* list = new ListBox(&window);
    Fill(*list, {"a", "b", "c"});
    window.resize(300, 200);
    window.show();
    QCoreApplication::processEvents();
    list->SetListIndex(0);

    QTest::keyClick(list, Qt::Key_G);
    QTest::keyClick(list, Qt::Key_Space);
    QTest::keyClick(list, Qt::Key_Down);

    // Down is missing because the list used it to move from row 0 to 1. An item view would
    // normally take letters for its search; here they have to get through to the window.
    EXPECT_EQ(window.keys, (std::vector<int>{Qt::Key_G, Qt::Key_Space}));
    EXPECT_EQ(list->ListIndex(), 1);
    EXPECT_EQ(list->Cell(0, 0), "a") << "no key starts an edit";
    EXPECT_FALSE(list->IsEditing());
}

} // namespace

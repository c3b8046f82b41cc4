#pragma once
// The multi-column list box of the old framework, on Qt's model/view: every
// cell holds text, at most one row is selected, the program can supply a row
// comparison for sorting, a click can open an editor on one cell, and the
// program chooses cell colours. Used by the cue list, patch and MIDI windows.
#include <QColor>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QVector>
#include <functional>

namespace fw {

class ListBoxModel;
class ListBoxDelegate;

class ListBox : public QTableView {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent = nullptr);
    ~ListBox() override;

    // Rows
    int ListCount() const;                  // number of rows
    void AddRow(const QString& column0);    // appends a row, other cells empty
    // Appends rows at once, each holding the given cells (column 0 first);
    // the list tells its view once. LastIndex is then the last of them.
    void AddRows(const QList<QStringList>& rows);
    int LastIndex() const;                  // index of the row added last, -1 if none
    void DeleteAllRows();
    void RemoveRow(int row);                // out of range: nothing happens

    // Cells. Reading outside the rows or columns gives an empty text;
    // writing outside the rows does nothing. Writing a column at or beyond
    // the column count stores the text (the row grows) but it is not shown.
    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);

    // Columns
    int ColumnCount() const;
    void SetColumnCount(int count);         // at least 1
    void SetHasHeading(bool on);
    void SetHeading(int column, const QString& text);
    QString Heading(int column) const;
    void SetColumnWidth(int column, int width);
    int ColumnWidthOf(int column) const;
    // Gives the heading row the largest size (the list's own font, or
    // smaller down to 9 px, or a narrower cut) in which every heading fits
    // its column. Done before the heading row paints, when headings, widths
    // or the font changed.
    void FitHeadings();

    // Selection: one row at most; -1 = none.
    int ListIndex() const;
    void SetListIndex(int row);             // out of range (or -1) clears the selection

    // Sorting. The comparison gets two row indexes (as the rows stand before
    // the sort) and the sort column, and returns <0, 0 or >0. Without one,
    // the sort column's texts are compared. The sort is stable and ascending.
    // The selection stays on the same row (it follows the row).
    using CompareRows = std::function<int(int row1, int row2, int column)>;
    void SetCompareRows(CompareRows compare);
    void SetSortedColumn(int column);
    int SortedColumn() const;
    void Sort();

    // Editing in place. The cell-click hook gets row and column and returns
    // true when it handled the click (then the list does not select the row).
    using CellClickHook = std::function<bool(int row, int column)>;
    void SetCellClickHook(CellClickHook hook);
    // Opens an editor on the cell at once. When the edit ends (Return, focus
    // leaves, another cell clicked) the text is stored and CellAction emitted.
    void EditCell(int row, int column);
    bool IsEditing() const;
    // Ends a running edit now, as if Return had been pressed.
    void CommitEdit();

    // Cell colours: background and text colour of any cell; empty hooks keep
    // Qt's defaults.
    using CellColour = std::function<QColor(int row, int column)>;
    void SetCellBackground(CellColour hook);
    void SetCellTextColour(CellColour hook);

signals:
    void DoubleClick();                     // a row was double-clicked (it is selected first)
    void CellAction(int row, int column);   // the edit of a cell has ended
    void SelectionChanged();

private:
    friend class ListBoxModel;
    friend class ListBoxDelegate;

    ListBoxModel* model_;
    ListBoxDelegate* delegate_;
    CompareRows compare_;
    CellClickHook cellClick_;
    CellColour background_;
    CellColour textColour_;
    int sortColumn_ = 0;
    int lastAdded_ = -1;
    QVector<int> widths_;                   // widths asked for, by column; -1 = not set
    QPointer<QWidget> editor_;              // the running edit, if any
    QPersistentModelIndex editIndex_;       // the cell it edits
    bool pressConsumed_ = false;            // the cell-click hook took the last press
    bool quietSelection_ = false;           // no SelectionChanged while set

    bool headingsDirty_ = true;             // FitHeadings has work to do

    void CancelEdit();                      // ends a running edit without storing
    bool eventFilter(QObject* object, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
};

} // namespace fw

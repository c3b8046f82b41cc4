#include "platform/framework/listbox.h"

#include "platform/framework/texts.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <numeric>
#include <vector>

namespace fw {

// The rows of texts behind the list box. A row holds as many texts as were
// ever written to it (possibly more than there are columns, possibly fewer:
// missing cells read as empty).
class ListBoxModel : public QAbstractTableModel {
public:
    explicit ListBoxModel(ListBox* owner) : QAbstractTableModel(owner), owner_(owner) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : columns_;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        // Editable so that EditCell can open an editor; the view's edit
        // triggers are off, so Qt never starts one by itself.
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const int row = index.row();
        const int column = index.column();
        switch (role) {
        case Qt::DisplayRole:
            // A cell shows a bounded prefix: painting a huge cell must not
            // lay out all of it. The editor and every reader get the whole.
            return ShownPrefix(Cell(row, column));
        case Qt::EditRole:
            return Cell(row, column);
        case Qt::BackgroundRole:
            return Colour(owner_->background_, row, column);
        case Qt::ForegroundRole:
            return Colour(owner_->textColour_, row, column);
        default:
            return {};
        }
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || role != Qt::EditRole)
            return false;
        SetCell(index.row(), index.column(), value.toString());
        return true;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return Heading(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    QString Cell(int row, int column) const
    {
        if (row < 0 || row >= rows_.size())
            return {};
        return rows_[row].value(column);
    }

    void SetCell(int row, int column, const QString& text)
    {
        if (row < 0 || row >= rows_.size() || column < 0)
            return;
        QStringList& cells = rows_[row];
        if (column >= cells.size()) {
            if (text.isEmpty())
                return;             // missing cells read as empty already
            cells.resize(column + 1);
        } else if (cells[column] == text) {
            return;
        }
        cells[column] = text;
        if (column < columns_) {
            const QModelIndex cell = index(row, column);
            emit dataChanged(cell, cell);
        }
    }

    void AddRow(const QString& column0)
    {
        const int row = static_cast<int>(rows_.size());
        // A row holds only the cells written to it: room for every column
        // would make each short row of a wide list cost the whole width.
        QStringList cells{column0};
        beginInsertRows(QModelIndex(), row, row);
        rows_.append(std::move(cells));
        endInsertRows();
    }

    void AddRows(const QList<QStringList>& rows)
    {
        if (rows.isEmpty())
            return;
        const int first = static_cast<int>(rows_.size());
        beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
        rows_.reserve(rows_.size() + rows.size());
        for (const QStringList& cells : rows)
            rows_.append(cells);
        endInsertRows();
    }

    void RemoveRow(int row)
    {
        beginRemoveRows(QModelIndex(), row, row);
        rows_.removeAt(row);
        endRemoveRows();
    }

    void Clear()
    {
        beginResetModel();
        rows_.clear();
        endResetModel();
    }

    void SetColumnCount(int count)
    {
        if (count > columns_) {
            beginInsertColumns(QModelIndex(), columns_, count - 1);
            columns_ = count;
            endInsertColumns();
        } else if (count < columns_) {
            beginRemoveColumns(QModelIndex(), count, columns_ - 1);
            columns_ = count;
            endRemoveColumns();
        }
    }

    QString Heading(int column) const { return headings_.value(column); }

    void SetHeading(int column, const QString& text)
    {
        if (column < 0)
            return;
        if (column >= headings_.size())
            headings_.resize(column + 1);
        headings_[column] = text;
        if (column < columns_)
            emit headerDataChanged(Qt::Horizontal, column, column);
    }

    // Sorts the rows stably, ascending. Returns, for every row as it stood
    // before, where it stands now; empty when nothing moved.
    std::vector<int> Sort(int column, const ListBox::CompareRows& compare)
    {
        const int count = static_cast<int>(rows_.size());
        std::vector<int> order(static_cast<size_t>(count));
        std::iota(order.begin(), order.end(), 0);
        // The comparison sees the rows where they stand before the sort:
        // the rows themselves are only moved once the order is known.
        if (compare) {
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                return compare(a, b, column) < 0;
            });
        } else {
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                return QString::compare(rows_[a].value(column), rows_[b].value(column),
                                        Qt::CaseInsensitive) < 0;
            });
        }
        bool moved = false;
        for (int i = 0; i < count && !moved; ++i)
            moved = order[static_cast<size_t>(i)] != i;
        if (!moved)
            return {};

        std::vector<int> newPlace(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            newPlace[static_cast<size_t>(order[static_cast<size_t>(i)])] = i;

        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        QVector<QStringList> sorted;
        sorted.reserve(count);
        for (int from : order)
            sorted.append(std::move(rows_[from]));
        rows_ = std::move(sorted);
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& p : before)
            after.append(index(newPlace[static_cast<size_t>(p.row())], p.column()));
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        return newPlace;
    }

private:
    static QVariant Colour(const ListBox::CellColour& hook, int row, int column)
    {
        if (!hook)
            return {};
        const QColor colour = hook(row, column);
        if (!colour.isValid())
            return {};
        return QBrush(colour);
    }

    ListBox* owner_;
    QVector<QStringList> rows_;
    QStringList headings_;
    int columns_ = 1;
};

// Opens a plain line editor on a cell and ends the edit at once on Return;
// the other ways an edit ends (focus leaving, Escape, Tab) take Qt's path and
// arrive in ListBox::closeEditor.
class ListBoxDelegate : public QStyledItemDelegate {
public:
    explicit ListBoxDelegate(ListBox* owner) : QStyledItemDelegate(owner), owner_(owner) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override
    {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The editor takes the cell's text when it opens. Should the program
        // rewrite the cell while the operator types, the typing stays.
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line || line->property(kFilled).toBool())
            return;
        line->setText(index.data(Qt::EditRole).toString());
        line->setProperty(kFilled, true);
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && object == owner_->editor_.data()) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                owner_->CommitEdit();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    static constexpr const char* kFilled = "tarvelinEditorFilled";
    ListBox* owner_;
};

ListBox::ListBox(QWidget* parent)
    : QTableView(parent), model_(new ListBoxModel(this)), delegate_(new ListBoxDelegate(this))
{
    setModel(model_);
    setItemDelegate(delegate_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);

    QHeaderView* top = horizontalHeader();
    top->setSectionResizeMode(QHeaderView::Fixed);
    top->setStretchLastSection(false);
    top->setSectionsClickable(false);
    top->setSectionsMovable(false);
    top->setHighlightSections(false);
    top->hide();
    top->viewport()->installEventFilter(this);

    // Every row has the same height, so setting cells never measures rows.
    QHeaderView* side = verticalHeader();
    side->hide();
    side->setMinimumSectionSize(1);
    side->setSectionResizeMode(QHeaderView::Fixed);
    side->setDefaultSectionSize(fontMetrics().height() + 4);

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!quietSelection_)
            emit SelectionChanged();
    });
}

ListBox::~ListBox()
{
    disconnect(selectionModel(), nullptr, this, nullptr);
    CancelEdit();
}

// ---- Rows ----

int ListBox::ListCount() const
{
    return model_->rowCount();
}

void ListBox::AddRow(const QString& column0)
{
    model_->AddRow(column0);
    lastAdded_ = model_->rowCount() - 1;
}

void ListBox::AddRows(const QList<QStringList>& rows)
{
    if (rows.isEmpty())
        return;
    model_->AddRows(rows);
    lastAdded_ = model_->rowCount() - 1;
}

int ListBox::LastIndex() const
{
    return lastAdded_;
}

void ListBox::DeleteAllRows()
{
    CancelEdit();
    // A model reset clears the selection without a signal; clear it first so
    // the program hears of it.
    if (ListIndex() >= 0)
        selectionModel()->clearSelection();
    model_->Clear();
    lastAdded_ = -1;
}

void ListBox::RemoveRow(int row)
{
    if (row < 0 || row >= ListCount())
        return;
    if (editor_ && editIndex_.row() == row)
        CancelEdit();
    model_->RemoveRow(row);
    if (row < lastAdded_)
        --lastAdded_;
    else if (row == lastAdded_)
        lastAdded_ = -1;
}

// ---- Cells ----

QString ListBox::Cell(int row, int column) const
{
    return model_->Cell(row, column);
}

void ListBox::SetCell(int row, int column, const QString& text)
{
    model_->SetCell(row, column, text);
}

// ---- Columns ----

int ListBox::ColumnCount() const
{
    return model_->columnCount();
}

void ListBox::SetColumnCount(int count)
{
    count = std::max(1, count);
    const int old = ColumnCount();
    if (editor_ && editIndex_.column() >= count)
        CancelEdit();
    model_->SetColumnCount(count);
    headingsDirty_ = true;
    for (int column = old; column < count && column < widths_.size(); ++column) {
        if (widths_[column] >= 0)
            horizontalHeader()->resizeSection(column, widths_[column]);
    }
}

void ListBox::SetHasHeading(bool on)
{
    horizontalHeader()->setVisible(on);
}

void ListBox::SetHeading(int column, const QString& text)
{
    model_->SetHeading(column, text);
    headingsDirty_ = true;
}

QString ListBox::Heading(int column) const
{
    return model_->Heading(column);
}

void ListBox::SetColumnWidth(int column, int width)
{
    if (column < 0)
        return;
    width = std::max(0, width);
    if (column >= widths_.size())
        widths_.resize(column + 1, -1);
    widths_[column] = width;
    if (column < ColumnCount())
        horizontalHeader()->resizeSection(column, width);
    headingsDirty_ = true;
}

void ListBox::FitHeadings()
{
    headingsDirty_ = false;
    QHeaderView* top = horizontalHeader();
    const QFont base = font();
    const int margin = top->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, top);
    // The widest heading for its column decides; the height follows the font.
    QString widest;
    int room = 0;
    double worst = 0;
    const QFontMetrics m(base);
    for (int c = 0; c < ColumnCount(); ++c) {
        const QString heading = ShownPrefix(model_->Heading(c));
        if (heading.isEmpty())
            continue;
        const int width = std::max(1, top->sectionSize(c) - 2 * margin);
        const double ratio = double(m.horizontalAdvance(heading)) / width;
        if (ratio > worst) {
            worst = ratio;
            widest = heading;
            room = width;
        }
    }
    QFont chosen = base;
    if (worst > 1.0) {
        const TextFit fit = FitText(base, widest, QSize(room, QFontMetrics(base).height()), Qt::AlignLeft);
        chosen = fit.font;
    }
    if (!(top->font() == chosen))
        top->setFont(chosen);
}

bool ListBox::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::Paint && object == horizontalHeader()->viewport() && headingsDirty_)
        FitHeadings();
    return QTableView::eventFilter(object, event);
}

void ListBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        headingsDirty_ = true;
    QTableView::changeEvent(event);
}

int ListBox::ColumnWidthOf(int column) const
{
    if (column >= 0 && column < ColumnCount())
        return columnWidth(column);
    return std::max(0, widths_.value(column, 0));
}

// ---- Selection ----

int ListBox::ListIndex() const
{
    const QItemSelection selection = selectionModel()->selection();
    return selection.isEmpty() ? -1 : selection.first().top();
}

void ListBox::SetListIndex(int row)
{
    if (row < 0 || row >= ListCount()) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = model_->index(row, 0);
    selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

// ---- Sorting ----

void ListBox::SetCompareRows(CompareRows compare)
{
    compare_ = std::move(compare);
}

void ListBox::SetSortedColumn(int column)
{
    sortColumn_ = column;
}

int ListBox::SortedColumn() const
{
    return sortColumn_;
}

void ListBox::Sort()
{
    // The selection stays on its row; that is no change of selection.
    const QScopedValueRollback<bool> quiet(quietSelection_, true);
    const int selected = ListIndex();
    const std::vector<int> newPlace = model_->Sort(sortColumn_, compare_);
    if (newPlace.empty())
        return;
    if (lastAdded_ >= 0)
        lastAdded_ = newPlace[static_cast<size_t>(lastAdded_)];
    if (selected >= 0) {
        const int now = newPlace[static_cast<size_t>(selected)];
        if (ListIndex() != now) {
            selectionModel()->setCurrentIndex(
                model_->index(now, 0),
                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    }
}

// ---- Editing in place ----

void ListBox::SetCellClickHook(CellClickHook hook)
{
    cellClick_ = std::move(hook);
}

void ListBox::EditCell(int row, int column)
{
    if (row < 0 || row >= ListCount() || column < 0 || column >= ColumnCount())
        return;
    if (editor_ && editIndex_ == model_->index(row, column)) {
        editor_->setFocus();
        return;
    }
    CommitEdit();
    // The program's CellAction handler may have changed the rows.
    if (row >= ListCount() || column >= ColumnCount())
        return;
    const QModelIndex index = model_->index(row, column);
    scrollTo(index);
    if (!edit(index, QAbstractItemView::AllEditTriggers, nullptr))
        return;
    editor_ = indexWidget(index);
    editIndex_ = index;
}

bool ListBox::IsEditing() const
{
    return !editor_.isNull();
}

void ListBox::CommitEdit()
{
    if (!editor_)
        return;
    // Forget the edit before closing the editor: closing moves the focus,
    // and that must not end the edit a second time.
    QPointer<QWidget> editor = editor_;
    const QPersistentModelIndex cell = editIndex_;
    editor_ = nullptr;
    editIndex_ = QPersistentModelIndex();
    const auto* line = qobject_cast<QLineEdit*>(editor.data());
    const QString text = line ? line->text() : QString();
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (!cell.isValid())
        return;
    const int row = cell.row();
    const int column = cell.column();
    SetCell(row, column, text);
    emit CellAction(row, column);
}

void ListBox::CancelEdit()
{
    if (!editor_)
        return;
    QPointer<QWidget> editor = editor_;
    editor_ = nullptr;
    editIndex_ = QPersistentModelIndex();
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void ListBox::commitData(QWidget* editor)
{
    // Our own edit stores its text when it closes (closeEditor below).
    if (editor_ && editor == editor_.data())
        return;
    QTableView::commitData(editor);
}

void ListBox::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Qt ends the edit here when the focus leaves the editor, on Escape, on
    // Tab, or when the current cell moves. Escape drops the text; the others
    // store it like Return. No hint opens a further editor.
    if (editor_ && editor == editor_.data()) {
        if (hint == QAbstractItemDelegate::RevertModelCache)
            CancelEdit();
        else
            CommitEdit();
        return;
    }
    QTableView::closeEditor(editor, hint);
}

// ---- Colours ----

void ListBox::SetCellBackground(CellColour hook)
{
    background_ = std::move(hook);
    viewport()->update();
}

void ListBox::SetCellTextColour(CellColour hook)
{
    textColour_ = std::move(hook);
    viewport()->update();
}

// ---- Mouse and keys ----

void ListBox::mousePressEvent(QMouseEvent* event)
{
    pressConsumed_ = false;
    CommitEdit();   // a click anywhere in the list ends a running edit
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && cellClick_ && cellClick_(index.row(), index.column())) {
        pressConsumed_ = true;
        event->accept();
        return;
    }
    if (index.isValid() && editor_ && editIndex_ == index) {
        // The hook opened an editor on the clicked cell and let the click go
        // on: select the row as a click does, without taking the focus from
        // the editor (losing it would end the edit at once).
        selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        editor_->setFocus();
        pressConsumed_ = true;
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void ListBox::mouseMoveEvent(QMouseEvent* event)
{
    // A press the hook took does not drag the selection either.
    if (pressConsumed_ && event->buttons() != Qt::NoButton) {
        event->accept();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void ListBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (pressConsumed_) {
        pressConsumed_ = false;
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    pressConsumed_ = false;
    CommitEdit();   // its CellAction handler may change the rows: look after it
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    if (ListIndex() != index.row()) {
        selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    event->accept();
    emit DoubleClick();
}

void ListBox::keyPressEvent(QKeyEvent* event)
{
    // The list moves its selection with the navigation keys; every other key
    // belongs to the window the list sits in.
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        QTableView::keyPressEvent(event);
        return;
    default:
        event->ignore();
        return;
    }
}

} // namespace fw

/*
 * Builds the cue list window and looks after its rows, from opening and sorting to cell edits and
 * closing. The constructor makes the controls with four columns; Event_Open later adds the channel
 * columns, lays down the starter show, reads the current show file if a path is set, then sorts
 * and selects the first row. A cell edit starts in ListBox1_CellClick and ends in
 * ListBox1_CellAction, which tidies the text. Typed keys are handed to the console as commands.
 * Closing is refused until shutDown has set its flag.
 */
#include "cuelist/win_cuelist.h"

#include "console/menubar.h"
#include "console/win_main.h"
#include "platform/framework/controls.h"
#include "platform/framework/fonts.h"
#include "platform/framework/texts.h"
#include "platform/framework/listbox.h"
#include "platform/framework/numtext.h"
#include "model/cue_row.h"
#include "showdata/module1_routines.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>

namespace {
QPushButton* makeBevel(QWidget* parent, const char* name, const QString& text, int x, int y,
                       int w, int h, const QString& tip = QString())
{
    QPushButton* b = fw::MakeButton(parent, name, {x, y, w, h}, text, fw::SystemFont(11));
    // A clicked button does not take the keyboard focus, so a later key such as Space is not
    // swallowed by it as another press.
    b->setFocusPolicy(Qt::NoFocus);
    if (!tip.isEmpty()) b->setToolTip(tip);
    return b;
}
} // namespace

WinCueList::WinCueList()
{
    setObjectName(QStringLiteral("WinCueList"));
    setMenuBar(MenuBar1::instance()->attachTo(this));
    setWindowTitle(QStringLiteral("CueList"));
    // No close box: the window holds the show.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::CustomizeWindowHint);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    createControls();
    // The list ends at 44 + 246 = 290, and the menu bar's height is added on top: a bar of 22
    // gives a window 312 high. The bar therefore has to be attached before this line.
    resize(816, 290 + (menuBar() ? menuBar()->sizeHint().height() : 0));
    AddMenuHandlers();
    fw::FitWindowTexts(this);
}

void WinCueList::createControls()
{
    auto* ground = new QWidget(this);
    ground->setObjectName(QStringLiteral("ground"));
    ground->setAutoFillBackground(true);
    QPalette pal = ground->palette();
    pal.setColor(QPalette::Window, QColor(41, 41, 83));
    ground->setPalette(pal);
    setCentralWidget(ground);

    btnSaveCue = makeBevel(ground, "btnSaveCue", QStringLiteral("Record Cue"), 73, 3, 88, 17,
                           QStringLiteral("Save current levels to a new cue"));
    connect(btnSaveCue, &QPushButton::clicked, this, [this] { btnSaveCue_Action(); });

    ListBox1 = new fw::ListBox(ground);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setAccessibleName(QStringLiteral("Cues"));
    ListBox1->setFont(fw::SystemFont(11));
    ListBox1->setGeometry(1, 44, 815, 246);
    // Only the four text columns exist at this point. Event_Open sets the final widths and adds
    // one column per channel.
    ListBox1->SetColumnCount(4);
    for (int c = 0; c < 4; ++c) ListBox1->SetColumnWidth(c, c == 0 ? 50 : 100);
    ListBox1->SetHasHeading(false);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ListBox1->SetCompareRows([this](int a, int b, int col) { return ListBox1_CompareRows(a, b, col); });
    ListBox1->SetCellClickHook([this](int r, int c) { return ListBox1_CellClick(r, c); });
    ListBox1->SetCellBackground([](int, int) { return QColor(53, 29, 53); });
    ListBox1->SetCellTextColour([](int, int) { return QColor(0, 200, 0); });
    connect(ListBox1, &fw::ListBox::DoubleClick, this, [this] { ListBox1_DoubleClick(); });
    connect(ListBox1, &fw::ListBox::CellAction, this,
            [this](int r, int c) { ListBox1_CellAction(r, c); });

    lblStatus = new fw::Label(ground);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setGeometry(200, 26, 484, 15);
    {
        lblStatus->setFont(fw::SystemFont(11));
        QPalette p = lblStatus->palette();
        p.setColor(QPalette::WindowText, QColor(255, 255, 255));
        lblStatus->setPalette(p);
    }

    btnSave = makeBevel(ground, "btnSave", QStringLiteral("Save Show"), 3, 3, 68, 17);
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSave_Action(); });
    btnLoad = makeBevel(ground, "btnLoad", QStringLiteral("Load Show"), 3, 24, 68, 17);
    connect(btnLoad, &QPushButton::clicked, this, [this] { btnLoad_Action(); });
    btnToLive = makeBevel(ground, "btnToLive", QStringLiteral("To Live"), 73, 24, 59, 17,
                          QStringLiteral("Load selected cue into Live"));
    connect(btnToLive, &QPushButton::clicked, this, [this] { btnToLive_Action(); });
    btnToBlind = makeBevel(ground, "btnToBlind", QStringLiteral("To Blind"), 134, 24, 60, 17,
                           QStringLiteral("Load selected cue into Blind"));
    connect(btnToBlind, &QPushButton::clicked, this, [this] { btnToBlind_Action(); });
    btnDeleteCue = makeBevel(ground, "btnDeleteCue", QStringLiteral("Delete Cue"), 163, 3, 81, 17);
    connect(btnDeleteCue, &QPushButton::clicked, this, [this] { btnDeleteCue_Action(); });
}

// The order matters: columns first, since newShow writes a level into each channel column, then
// the rows, then the sort and the selection.
void WinCueList::Event_Open()
{
    WinMain* console = WinMain::instance();
    const QRect frame = console->frameGeometry();
    // Places the window below the console: a frame top of 30 and a console height of 400 give y =
    // 480.
    move(frame.left(), frame.top() + console->height() + 50);

    using namespace cuerow;
    ListBox1->SetColumnWidth(kCueNumber, 50);
    ListBox1->SetColumnWidth(kCueName, 100);
    ListBox1->SetColumnWidth(kCueTime, 40);
    ListBox1->SetColumnWidth(kCueFollow, 40);
    ListBox1->SetColumnCount(columnCount(Module1::numChannels));
    ListBox1->SetHasHeading(true);
    ListBox1->SetHeading(kCueNumber, QStringLiteral("Cue Num"));
    ListBox1->SetHeading(kCueName, QStringLiteral("Name"));
    ListBox1->SetHeading(kCueTime, QStringLiteral("Time"));
    ListBox1->SetHeading(kCueFollow, QStringLiteral("Follow"));
    for (int i = 1; i <= Module1::numChannels; ++i) {
        ListBox1->SetHeading(levelColumn(i), QString::number(i));
        ListBox1->SetColumnWidth(levelColumn(i), 30);
    }

    newShow();
    // An empty path names no file: the one-cue show stays.
    if (!Module1::currentShowPath.isEmpty()) Module1::readShow(Module1::currentShowPath);

    // Sorting comes before selecting, so that row 0 is picked in sorted order and not in the order
    // the rows were added.
    ListBox1->SetSortedColumn(0);
    ListBox1->Sort();
    ListBox1->SetListIndex(0);
    // The index is read back from the list instead of being taken as 0; a negative one leaves the
    // console's cue label unchanged.
    Module1::currentCueIndex = ListBox1->ListIndex();
    if (Module1::currentCueIndex >= 0)
        console->lblCurrCue->setText(ListBox1->Cell(Module1::currentCueIndex, cuerow::kCueName));
}

void WinCueList::Event_Resized()
{
    // The central widget's size leaves out the menu bar. The list starts at 44 and is 50 shorter
    // than the area, which keeps a margin of 6 below it: an area 300 high gives a list 250 high,
    // ending at 294.
    const QSize area = centralWidget() ? centralWidget()->size() : size();
    ListBox1->setGeometry(1, 44, area.width(), area.height() - 50);
}

void WinCueList::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // ListBox1 is null until createControls has run, and shown_ turns true in showEvent, so resize
    // events before the first show leave the list's initial geometry alone.
    if (ListBox1 && shown_) Event_Resized();
}

void WinCueList::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    shown_ = true;
}

bool WinCueList::Event_KeyDown(const QString& key)
{
    WinMain::instance()->doCommand(key);
    return false;
}

// Keys that yield no text, such as Shift or the arrows, go to the base class. Those with text go
// to the console's doCommand, and that includes Return and Escape, whose text is a control
// character.
void WinCueList::keyPressEvent(QKeyEvent* event)
{
    const QString key = event->text();
    if (key.isEmpty()) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    Event_KeyDown(key);
    event->accept();
}

void WinCueList::closeEvent(QCloseEvent* event)
{
    if (!shuttingDown_) {
        event->ignore();
        return;
    }
    event->accept();
}

void WinCueList::shutDown()
{
    // Must be set before close(), which calls closeEvent at once; with the flag still false the
    // event would be ignored and the window would stay.
    shuttingDown_ = true;
    close();
}

// Compares cue numbers by value, so 2 and 10 are ordered as numbers, where plain text would put
// "10" before "2". The column argument is ignored: the order follows the cue number whichever
// column is asked for.
int WinCueList::ListBox1_CompareRows(int row1, int row2, int)
{
    const double a = fw::Val(ListBox1->Cell(row1, cuerow::kCueNumber));
    const double b = fw::Val(ListBox1->Cell(row2, cuerow::kCueNumber));
    if (a > b) return 1;
    if (a < b) return -1;
    return 0;
}

bool WinCueList::ListBox1_CellClick(int row, int column)
{
    // A click on a number cell opens no edit, so a cue's number, and with it its place in the
    // order, cannot be changed this way.
    if (column == cuerow::kCueNumber) return false;
    ListBox1->EditCell(row, column);
    // Raised as the edit opens, whether or not the text ends up different.
    Module1::showChanged = true;
    return false;
}

// Rewrites a cell once its edit has ended. Names stay as typed, times and follow waits get their
// own clean-up, and any other column is treated as a channel level. The number column would land
// in that last branch too; ListBox1_CellClick keeps it out by never opening it.
void WinCueList::ListBox1_CellAction(int row, int column)
{
    using namespace cuerow;
    const QString s = ListBox1->Cell(row, column);
    QString result;
    if (column == kCueName) {
        return;
    } else if (column == kCueTime) {
        result = secondsText(s);
    } else if (column == kCueFollow) {
        result = followText(s);
    } else {
        result = editedLevelText(s);
    }
    ListBox1->SetCell(row, column, result);
}

void WinCueList::commitEdit() { ListBox1->CommitEdit(); }

// Compares text, not value: "1.0" does not find a cue stored as "1", although ListBox1_CompareRows
// ranks the two as equal.
int WinCueList::findCue(const QString& number) const
{
    return cuerow::findCueRow(
        ListBox1->ListCount(), [this](int r) { return ListBox1->Cell(r, cuerow::kCueNumber); }, number);
}

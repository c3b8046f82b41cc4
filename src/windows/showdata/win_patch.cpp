#include "showdata/win_patch.h"

#include "platform/framework/dialogs.h"
#include "platform/framework/fonts.h"
#include "platform/framework/texts.h"
#include "platform/framework/listbox.h"
#include "platform/framework/numtext.h"
#include "model/cue_row.h"
#include "showdata/module1_routines.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <vector>

namespace {
// The row loops here depend on this count, and the One to One handler passes the same number as
// its highest channel, so the two have to agree.
constexpr int kFaders = 24;

} // namespace

WinPatch::WinPatch()
    : SingleWindow(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                           Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("WinPatch"));
    setWindowTitle(QStringLiteral("Patch"));
    setFixedSize(300, 411);
    createControls();
    fw::FitWindowTexts(this);
}

void WinPatch::createControls()
{
    PushButtonOk = new QPushButton(QStringLiteral("OK"), this);
    PushButtonOk->setObjectName(QStringLiteral("PushButtonOk"));
    PushButtonOk->setGeometry(231, 379, 64, 22);
    PushButtonOk->setFont(fw::SystemFont(0));
    PushButtonOk->setAutoDefault(false);
    PushButtonOk->setDefault(false);
    connect(PushButtonOk, &QPushButton::clicked, this, [this] { PushButtonOk_Action(); });

    PushButton1 = new QPushButton(QStringLiteral("One to One"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setGeometry(46, 379, 105, 22);
    PushButton1->setFont(fw::SystemFont(0));
    PushButton1->setAutoDefault(false);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });

    ListBox1 = new fw::ListBox(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setAccessibleName(QStringLiteral("Patch"));
    ListBox1->setFont(fw::SystemFont(0));
    ListBox1->setGeometry(5, 5, 290, 334);
    ListBox1->SetColumnCount(2);
    ListBox1->SetHasHeading(true);
    ListBox1->SetHeading(0, QStringLiteral("Fader"));
    ListBox1->SetHeading(1, QStringLiteral("DMX channel(s)"));
    ListBox1->SetColumnWidth(0, 40);
    // Column 1 takes the rest of the width; neither column can be resized.
    ListBox1->horizontalHeader()->setStretchLastSection(true);
    ListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows start as the patch in force: a window made again after its
    // close box shows, and a save stores, what the console drives.
    for (int i = 1; i <= kFaders; ++i) {
        ListBox1->AddRow(QString::number(i));
        ListBox1->SetCell(ListBox1->LastIndex(), 1, Module1::patch[static_cast<size_t>(i)]);
    }
    ListBox1->SetCellClickHook([this](int r, int c) { return ListBox1_CellClick(r, c); });
    connect(ListBox1, &fw::ListBox::CellAction, this,
            [this](int r, int c) { ListBox1_CellAction(r, c); });

    StaticText1 = new fw::Label(this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry(11, 343, 284, 33);
    StaticText1->setFont(fw::SystemFont(0));
    StaticText1->setWordWrap(true);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StaticText1->setText(QStringLiteral("Separate multiple DMX channels with a comma.\n"
                                        "A DMX channel may be assigned to only one fader."));

    lblTopDMX = new fw::Label(this);
    lblTopDMX->setObjectName(QStringLiteral("lblTopDMX"));
    lblTopDMX->setGeometry(5, 379, 40, 20);
    lblTopDMX->setFont(fw::SystemFont(0));
}

void WinPatch::Event_Open()
{
    // The rows stay in fader order: the headings do not sort, and nothing
    // here ever calls Sort.
    ListBox1->SetSortedColumn(1);
    lblTopDMX->setText(QString::number(Module1::topDMXchannel));
}

void WinPatch::Event_Restore() { lblTopDMX->setText(QString::number(Module1::topDMXchannel)); }

bool WinPatch::ListBox1_CellClick(int row, int column)
{
    // Fader numbers stay fixed, because the OK handler identifies a fader by its row and never
    // reads column 0.
    if (column == 1) ListBox1->EditCell(row, column);
    return false;
}

void WinPatch::ListBox1_CellAction(int row, int column)
{
    if (column == 1) ListBox1->SetCell(row, column, cuerow::withoutBlanks(ListBox1->Cell(row, column)));
}

void WinPatch::PushButton1_Action()
{
    // A running edit ends first, so it cannot overwrite the identity patch later.
    ListBox1->CommitEdit();
    for (int i = 1; i <= kFaders; ++i) ListBox1->SetCell(i - 1, 1, QString::number(i));
    // 24 is the highest channel of the identity patch, the same value the OK handler would compute
    // from these rows.
    Module1::setTopDMX(24);
}

void WinPatch::PushButtonOk_Action()
{
    // What the operator is still typing belongs to the list being checked.
    ListBox1->CommitEdit();

    // Once false this stays false, and the loop runs on, so the message shown is that of the last
    // problem found.
    bool accepted = true;
    QString message;
    // Shared by all rows, so a repeat is caught within one cell ("1,1") as well as between two
    // faders.
    std::vector<int> used;
    // Starting at 1 keeps the top channel at 1 when every cell is empty.
    int top = 1;
    const int rows = ListBox1->ListCount();
    for (int r = 0; r < rows; ++r) {
        const QString s = cuerow::withoutBlanks(ListBox1->Cell(r, 1));
        ListBox1->SetCell(r, 1, s);
        // An empty cell is a fader without an address; a comma anywhere
        // makes empty elements, which are refused.
        if (s.isEmpty()) continue;
        for (const QString& e : s.split(QLatin1Char(','))) {
            const double v = fw::Val(e);
            // The range is tested before the conversion, so fw::CInt only sees 1 to 512; 0.5 and
            // 512.5 are refused here.
            if (v < 1) {
                accepted = false;
                message = QStringLiteral(" Bad DMX channel: ") + e + QStringLiteral(" must be 1 thru 512 ");
            } else if (v > 512) {
                accepted = false;
                message = QStringLiteral(" Bad DMX channel: ") + e + QStringLiteral(" must be 1 thru 512");
            } else {
                // The output drives the whole number of an element, so that
                // is what must be used only once: 1.5 and 1 both drive 1.
                const int a = fw::CInt(v);
                if (std::find(used.begin(), used.end(), a) != used.end()) {
                    accepted = false;
                    message = QStringLiteral("DMX channel used more than once: ") + e;
                } else {
                    used.push_back(a);
                }
                top = std::max(top, a);
            }
        }
    }

    if (!accepted) {
        fw::MsgBox(message);
        // The window stays open with the text as typed, so the operator can correct it.
        return;
    }
    // The patch is indexed by fader number: row 0 goes to entry 1, and entry 0 is left untouched.
    for (int r = 0; r < rows && r + 1 < static_cast<int>(Module1::patch.size()); ++r)
        Module1::patch[static_cast<size_t>(r + 1)] = cuerow::withoutBlanks(ListBox1->Cell(r, 1));
    Module1::showChanged = true;
    Module1::setTopDMX(top);
    // Hiding keeps the window and its accepted rows for the next showing, whereas the close box
    // destroys them.
    hide();
}

void WinPatch::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        // Both states are needed to recognise a restore: minimizing fails the second test, and
        // maximizing a normal window fails the first.
        if ((change->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized))
            Event_Restore();
    }
    QWidget::changeEvent(event);
}

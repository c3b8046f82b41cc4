#include "midi/win_config_midi.h"

#include "midi/midi.h"
#include "platform/framework/controls.h"
#include "platform/framework/fonts.h"
#include "platform/framework/texts.h"
#include "platform/framework/listbox.h"
#include "showdata/module1_routines.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {
constexpr int kTextSize = 11;
const QString kNone = QStringLiteral("-none-");

QLabel* makeText(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h)
{
    fw::Label* l = fw::MakeLabel(parent, name, {x, y, w, h}, text, fw::SystemFont(kTextSize));
    fw::SetTextColour(l, Qt::black);
    return l;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h)
{
    return fw::MakeButton(parent, name, {x, y, w, h}, text, fw::SystemFont(kTextSize));
}

QComboBox* makePopup(QWidget* parent, const char* name, const QString& accessible, int x, int y, int w, int h)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setAccessibleName(accessible);
    c->setGeometry(x, y, w, h);
    c->setFont(fw::SystemFont(kTextSize));
    return c;
}

// Fills a pop-up with "-none-" and the listed endpoints, then selects the
// row of the stored reference: `storedZeroRow` when nothing is stored, the
// first row listing the stored endpoint otherwise. Returns whether a row was
// selected; when the stored endpoint is not listed no row is selected and
// the stored reference is kept.
bool fillPopup(QComboBox* popup, const QStringList& names, const QList<int>& refs, int stored,
               int storedZeroRow)
{
    const QSignalBlocker quiet(popup);
    popup->clear();
    popup->addItem(kNone);
    popup->addItems(names);
    int row = -1;
    if (stored == 0) {
        row = storedZeroRow < popup->count() ? storedZeroRow : 0;
    } else {
        const qsizetype k = refs.indexOf(stored);
        if (k >= 0 && k < names.size()) row = static_cast<int>(k) + 1;
    }
    popup->setCurrentIndex(row);
    return row >= 0;
}

// The reference a pop-up's selected row stands for; 0 for "-none-", no
// selection or a row without an endpoint.
int chosenReference(const QComboBox* popup, const QList<int>& refs)
{
    const int row = popup->currentIndex();
    if (row < 1 || row - 1 >= refs.size()) return 0;
    return refs[row - 1];
}
} // namespace

WinConfigMIDI::WinConfigMIDI()
    : SingleWindow(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                           Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("WinConfigMIDI"));
    setWindowTitle(QStringLiteral("Configure MIDI"));
    setFixedSize(300, 300);
    createControls();
    fw::FitWindowTexts(this);
}

void WinConfigMIDI::createControls()
{
    ckbEnableMIDI = fw::MakeCheckBox(this, "ckbEnableMIDI", {38, 8, 131, 13}, QStringLiteral("Enable MIDI"),
                                     fw::SystemFont(kTextSize));

    StaticText1 = makeText(this, "StaticText1", QStringLiteral("Input"), 17, 33, 35, 16);
    StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PopupMenuIn = makePopup(this, "PopupMenuIn", QStringLiteral("Input"), 58, 31, 234, 16);
    StaticText1->setBuddy(PopupMenuIn);
    // Every new selection runs the handler, the operator's and the program's.
    connect(PopupMenuIn, &QComboBox::currentIndexChanged, this, [this](int) { PopupMenuIn_Change(); });

    StaticText2 = makeText(this, "StaticText2", QStringLiteral("Output"), 10, 55, 42, 16);
    StaticText2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PopupMenuOut = makePopup(this, "PopupMenuOut", QStringLiteral("Output"), 58, 53, 234, 18);
    StaticText2->setBuddy(PopupMenuOut);
    connect(PopupMenuOut, &QComboBox::currentIndexChanged, this, [this](int) { PopupMenuOut_Change(); });

    ListBox1 = new fw::ListBox(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setAccessibleName(QStringLiteral("MIDI map"));
    ListBox1->setFont(fw::SystemFont(kTextSize));
    ListBox1->setGeometry(20, 81, 262, 157);
    ListBox1->SetColumnCount(2);
    ListBox1->SetHasHeading(true);
    ListBox1->SetHeading(0, QStringLiteral("Action"));
    ListBox1->SetHeading(1, QStringLiteral("MIDI string"));
    ListBox1->SetColumnWidth(0, 140);
    ListBox1->SetColumnWidth(1, 70);
    ListBox1->SetCellClickHook([this](int r, int c) { return ListBox1_CellClick(r, c); });
    connect(ListBox1, &fw::ListBox::CellAction, this, [this](int, int) { editRow_ = -1; });

    StaticText3 = makeText(
        this, "StaticText3",
        QStringLiteral("MIDI string must be 5 characters - two 2 digit hex numbers separated by a space"), 20, 242,
        262, 23);
    StaticText3->setFont(fw::SystemFont(9));
    StaticText3->setWordWrap(true);
    StaticText3->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    btnLearn = makeButton(this, "btnLearn", QStringLiteral("Paste MIDI str"), 20, 266, 96, 19);
    // Pressing it must not end the edit it pastes into.
    btnLearn->setFocusPolicy(Qt::NoFocus);
    connect(btnLearn, &QPushButton::clicked, this, [this] { btnLearn_Action(); });

    pbCancel = makeButton(this, "pbCancel", QStringLiteral("Cancel"), 127, 266, 72, 17);
    connect(pbCancel, &QPushButton::clicked, this, [this] { pbCancel_Action(); });

    pbOK = makeButton(this, "pbOK", QStringLiteral("OK"), 211, 266, 71, 19);
    pbOK->setDefault(true);
    connect(pbOK, &QPushButton::clicked, this, [this] { pbOK_Action(); });
}

void WinConfigMIDI::Event_Open()
{
    Module1::populateActions();
    ckbEnableMIDI->setChecked(Module1::MIDIenabled);

    ListBox1->DeleteAllRows();
    editRow_ = -1;
    for (const QString& name : std::as_const(Module1::actions)) ListBox1->AddRow(name);
    // An entry whose action number names no row is not shown (and so is
    // dropped by the next OK, which rebuilds the map from the rows).
    for (auto it = Module1::MIDIdict.cbegin(); it != Module1::MIDIdict.cend(); ++it) {
        const int action = MIDI::actionNumber(it.value());
        if (action >= 0 && action < ListBox1->ListCount()) ListBox1->SetCell(action, 1, it.key());
    }

    MIDI::getMIDIdestinations();
    MIDI::getMIDIsources();

    // With no input stored the first listed source becomes the choice.
    if (fillPopup(PopupMenuIn, MIDI::MIDINamesSources, MIDI::MIDIEndpointRefSource, MIDI::MIDIinput, 1))
        PopupMenuIn_Change();
    if (fillPopup(PopupMenuOut, MIDI::MIDINamesDests, MIDI::MIDIEndpointRefDest, MIDI::MIDIoutput, 0))
        PopupMenuOut_Change();
}

void WinConfigMIDI::PopupMenuIn_Change()
{
    MIDI::MIDIinput = chosenReference(PopupMenuIn, MIDI::MIDIEndpointRefSource);
}

void WinConfigMIDI::PopupMenuOut_Change()
{
    MIDI::MIDIoutput = chosenReference(PopupMenuOut, MIDI::MIDIEndpointRefDest);
}

bool WinConfigMIDI::ListBox1_CellClick(int row, int /*column*/)
{
    // A click on any cell of a row edits that row's key; the names are never
    // edited. The list goes on to select the row.
    editRow_ = row;
    ListBox1->EditCell(row, 1);
    return false;
}

void WinConfigMIDI::btnLearn_Action()
{
    // Learns into the key being edited; with no edit running it does nothing.
    if (!ListBox1->IsEditing() || editRow_ < 0) return;
    const QString key = Module1::MIDIinputStr.trimmed().left(5);
    auto* editor = qobject_cast<QLineEdit*>(ListBox1->indexWidget(ListBox1->model()->index(editRow_, 1)));
    if (editor) {
        editor->setText(key);
        editor->setFocus();
    } else {
        ListBox1->SetCell(editRow_, 1, key);
    }
}

void WinConfigMIDI::pbOK_Action()
{
    // A key still being typed counts as written.
    ListBox1->CommitEdit();
    Module1::MIDIenabled = ckbEnableMIDI->isChecked();
    // Taken as typed, except for a "," or a line break: the configuration
    // file could not give such a key back whole. The cell then shows the key
    // as taken. A later row with the same key wins.
    Module1::MIDIdict.clear();
    for (int i = 0; i < ListBox1->ListCount(); ++i) {
        QString key = ListBox1->Cell(i, 1);
        key.remove(QLatin1Char(',')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        if (key != ListBox1->Cell(i, 1)) ListBox1->SetCell(i, 1, key);
        if (!key.isEmpty()) Module1::MIDIdict.insert(key, QVariant(i));
    }
    Module1::writeConfig();
    if (Module1::MIDIenabled && MIDI::MIDIinput > 0) MIDI::openMIDIinput(MIDI::MIDIinput);
    hide();
}

void WinConfigMIDI::pbCancel_Action()
{
    // Keys typed so far stay in the list (the next OK commits them).
    ListBox1->CommitEdit();
    hide();
}

void WinConfigMIDI::keyPressEvent(QKeyEvent* event)
{
    // OK is the default button and Cancel the cancel button: Return, Enter
    // and Escape that no control took press them.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pbOK->click();
        event->accept();
        return;
    case Qt::Key_Escape:
        pbCancel->click();
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

/*
 * Asks for a cue's number, name and times, and on OK writes them to the cue list together with the
 * levels the console is showing. WinCueList::recordCue shows the dialog and fills its fields;
 * nothing is returned to it, since btnOK_Action stores the row directly in WinCueList's list.
 * Cancel and Escape just hide the dialog and leave the list untouched.
 */
#include "cuelist/win_newcue.h"

#include "cuelist/win_cuelist.h"
#include "platform/framework/controls.h"
#include "platform/framework/dialogs.h"
#include "platform/framework/fonts.h"
#include "platform/framework/texts.h"
#include "platform/framework/listbox.h"
#include "platform/framework/numtext.h"
#include "model/cue_row.h"
#include "showdata/module1_routines.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
QLabel* makeText(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h,
                 bool right = false, int size = 11)
{
    fw::Label* l = fw::MakeLabel(parent, name, {x, y, w, h}, text, fw::SystemFont(size),
                                 (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    fw::SetTextColour(l, Qt::black);
    return l;
}

QLineEdit* makeField(QWidget* parent, const char* name, const QString& text, const QString& label,
                     int x, int y, int w, int h)
{
    return fw::MakeField(parent, name, {x, y, w, h}, text, label, fw::SystemFont(11));
}
} // namespace

winNewCue::winNewCue() : SingleWindow(nullptr)
{
    setObjectName(QStringLiteral("winNewCue"));
    setWindowTitle(QStringLiteral("Save Cue"));
    setFixedSize(187, 184);
    // Modal for the operator, but showing it does not wait for it.
    setModal(true);

    StaticText8 = makeText(this, "StaticText8", QStringLiteral("Save current fader levels into"), 9, 4, 159, 17);
    StaticText1 = makeText(this, "StaticText1", QStringLiteral("Cue Number:"), 9, 24, 74, 17, true);
    // The starting texts given here are replaced each time recordCue opens the dialog.
    txtCueNum = makeField(this, "txtCueNum", QStringLiteral("1"), QStringLiteral("Cue Number:"), 84, 23, 55, 19);
    StaticText2 = makeText(this, "StaticText2", QStringLiteral("Name:"), 9, 43, 92, 19);
    txtCueName = makeField(this, "txtCueName", QString(), QStringLiteral("Name:"), 9, 62, 171, 18);
    StaticText3 = makeText(this, "StaticText3", QStringLiteral("Fade Time:"), 3, 91, 69, 14, true);
    txtFadeTime = makeField(this, "txtFadeTime", QStringLiteral("1"), QStringLiteral("Fade Time:"), 75, 88, 55, 18);
    StaticText5 = makeText(this, "StaticText5", QStringLiteral("Seconds"), 133, 91, 53, 11);
    StaticText4 = makeText(this, "StaticText4", QStringLiteral("Follow wait:"), 9, 114, 63, 19, true);
    txtFollow = makeField(this, "txtFollow", QString(), QStringLiteral("Follow wait:"), 75, 114, 55, 17);
    StaticText6 = makeText(this, "StaticText6", QStringLiteral("Seconds"), 133, 114, 53, 17);
    StaticText7 = makeText(this, "StaticText7", QStringLiteral("leave Follow wait blank for no follow"), 11, 135,
                           169, 10, false, 9);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(12, 155, 69, 17);
    btnCancel->setFont(fw::SystemFont(11));
    // Without this, Qt would make Cancel the default button whenever it has the focus, and Return
    // would then press it instead of OK.
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Action(); });
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(119, 154, 61, 18);
    btnOK->setFont(fw::SystemFont(11));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Action(); });
    fw::FitWindowTexts(this);
}

// Overwrites the cue whose number matches the typed text, without a further question, or adds a
// row when there is none.
void winNewCue::btnOK_Action()
{
    const QString typed = txtCueNum->text();
    // Checked before hide(), so after the message the dialog is still open for a correction. This
    // is also where an empty number field, left by recordCue when no row is selected, is turned
    // down.
    if (!(fw::Val(typed) > 0)) {
        fw::MsgBox(QStringLiteral("Invalid Cue Number"));
        return;
    }
    hide();
    using namespace cuerow;
    // A cell edit still open would otherwise land on the rows afterwards.
    WinCueList::instance()->commitEdit();
    fw::ListBox* list = WinCueList::instance()->ListBox1;
    int target = WinCueList::instance()->findCue(typed);
    if (target < 0) {
        // The new row gets the number rebuilt from its value. It is trimmed because findCue
        // compares text exactly, and a stray space would keep the cue from being found.
        list->AddRow(fw::Str(fw::Val(typed)).trimmed());
        target = list->LastIndex();
    }
    list->SetCell(target, kCueName, txtCueName->text());
    // Times pass through the same clean-up as in ListBox1_CellAction, so cells have one form
    // whether they were recorded or edited in place.
    list->SetCell(target, kCueTime, secondsText(txtFadeTime->text()));
    list->SetCell(target, kCueFollow, followText(txtFollow->text()));
    for (int i = 1; i <= Module1::numChannels; ++i) {
        // Records the set selected by liveMode: with 1 the live levels, otherwise the blind ones,
        // so a cue prepared in blind is saved without touching live.
        const int level = Module1::liveMode == 1 ? Module1::chanLevel[i] : Module1::blindLevel[i];
        list->SetCell(target, levelColumn(i), levelText(level));
    }
    WinCueList::instance()->lblStatus->setText(QStringLiteral("Cue: ") + typed + QStringLiteral(" saved."));
    // Has to come before Sort(): target is the row's index in the unsorted list, and after sorting
    // that index may belong to another cue.
    list->SetListIndex(target);
    list->Sort();
}

void winNewCue::btnCancel_Action() { hide(); }

void winNewCue::reject()
{
    // Escape acts as Cancel: the dialog hides and keeps its texts.
    btnCancel_Action();
}

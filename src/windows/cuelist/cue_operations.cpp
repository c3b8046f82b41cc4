// Recording, loading into live or blind, deleting cues and a new show.
#include "console/menubar.h"
#include "console/win_about.h"
#include "console/win_help.h"
#include "midi/win_config_midi.h"
#include "console/win_main.h"
#include "cuelist/win_cuelist.h"
#include "cuelist/win_newcue.h"
#include "platform/framework/dialogs.h"
#include "platform/framework/listbox.h"
#include "platform/framework/numtext.h"
#include "model/cue_row.h"
#include "showdata/module1_routines.h"
#include "showdata/win_config.h"

#include <QLabel>
#include <QLineEdit>

void WinCueList::btnSaveCue_Action() { recordCue(0); }
void WinCueList::btnSave_Action() { Module1::writeShow(Module1::currentShowPath); }
void WinCueList::btnLoad_Action() { Module1::readShow(); }
void WinCueList::btnToLive_Action() { doToLive(); }
void WinCueList::btnToBlind_Action() { doToBlind(); }
void WinCueList::btnDeleteCue_Action() { deleteCue(); }

// Opens and fills the dialog only; the row itself is written later by winNewCue::btnOK_Action. A
// number x above 0 replaces just the cue number, while name, fade time and follow wait still come
// from the selected row: x = 2.5 with cue 1 selected offers number 2.5 with cue 1's name and
// times. The button and the menu pass 0, which means "use the selected row's number".
void WinCueList::recordCue(double x)
{
    using namespace cuerow;
    // Must run before the cells are read below, or the dialog would offer the text from before an
    // edit that is still open.
    commitEdit();
    winNewCue* dialog = winNewCue::instance();
    dialog->show();
    dialog->raise();
    const int r = ListBox1->ListIndex();
    // With no row selected the number field stays empty (unless a number was
    // given), so OK cannot overwrite a cue by accident.
    dialog->txtCueNum->setText(x > 0 ? fw::Str(x) : ListBox1->Cell(r, kCueNumber));
    dialog->txtCueName->setText(ListBox1->Cell(r, kCueName));
    dialog->txtFadeTime->setText(ListBox1->Cell(r, kCueTime));
    dialog->txtFollow->setText(ListBox1->Cell(r, kCueFollow));
    // winNewCue::btnOK_Action does not raise this flag itself, so it is raised here, before the
    // operator has chosen OK or Cancel.
    Module1::showChanged = true;
}

// Replaces the whole list with a single cue 1, "Blackout", fade time 0 and a zero level in each
// channel column. It asks nothing: the menu handler confirms first, and Event_Open calls it
// directly. The channel columns must already exist, because the loop writes into them.
void WinCueList::newShow()
{
    using namespace cuerow;
    ListBox1->DeleteAllRows();
    ListBox1->AddRow(QStringLiteral("1"));
    const int row = ListBox1->LastIndex();
    ListBox1->SetCell(row, kCueName, QStringLiteral("Blackout"));
    ListBox1->SetCell(row, kCueTime, QStringLiteral("0"));
    for (int i = 1; i <= Module1::numChannels; ++i) ListBox1->SetCell(row, levelColumn(i), levelText(0));
    // No row is selected afterwards, so To Live and To Blind do nothing until the operator picks
    // one.
    ListBox1->SetListIndex(-1);
    // Cleared last, so that the starter row does not count as an unsaved change.
    Module1::showChanged = false;
}

void WinCueList::doToLive() { loadSelectedInto(Into::Live); }
void WinCueList::doToBlind() { loadSelectedInto(Into::Blind); }

// Stores the row's levels first, then decides who has to hear of it. With liveMode 1, Live goes to
// the faders and Blind stays in its array; with liveMode 0, Blind goes to the faders and Live is
// passed on through updateLevels. Unlike a double click, this leaves currentCueIndex alone.
void WinCueList::loadSelectedInto(Into into)
{
    using namespace cuerow;
    commitEdit();
    const int r = ListBox1->ListIndex();
    if (r < 0) return;
    const bool live = into == Into::Live;
    // A reference, so the loop writes straight into Module1's own array. Entries are indexed by
    // channel number, starting at 1.
    auto& levels = live ? Module1::chanLevel : Module1::blindLevel;
    for (int i = 1; i <= Module1::numChannels; ++i) levels[i] = cueRowLevel(ListBox1->Cell(r, levelColumn(i)));
    lblStatus->setText(QStringLiteral("Cue: ") + ListBox1->Cell(r, kCueNumber) + QLatin1Char(' ') +
                       ListBox1->Cell(r, kCueName) +
                       (live ? QStringLiteral(" loaded into Live.") : QStringLiteral(" loaded into Blind.")));
    // The faders show this set: they move to it. Live levels that the faders
    // do not show still reach the output.
    if (Module1::liveMode == (live ? 1 : 0)) WinMain::instance()->showLevels(levels);
    else if (live) Module1::updateLevels();
}

// Unlike loadSelectedInto, this makes the row the current cue, and liveMode rather than the caller
// picks the set that receives the levels.
void WinCueList::ListBox1_DoubleClick()
{
    using namespace cuerow;
    const int r = ListBox1->ListIndex();
    if (r < 0) return;
    WinMain* console = WinMain::instance();
    Module1::currentCueIndex = r;
    lblStatus->setText(QStringLiteral(" Cue: ") + ListBox1->Cell(r, kCueNumber) + QStringLiteral(" loaded."));
    // Into the levels the faders show, channel by channel: each level is
    // stored just before its fader moves.
    std::array<int, 513> row{};
    // Slots are indexed by channel number: 513 of them cover channels 1 to 512 with slot 0 unused,
    // so numChannels must not exceed 512.
    for (int i = 1; i <= Module1::numChannels; ++i) row[i] = cueRowLevel(ListBox1->Cell(r, levelColumn(i)));
    console->showLevels(row, WinMain::FaderLoad::Refresh, [](int channel, int level) {
        if (Module1::liveMode == 1) Module1::chanLevel[channel] = level;
        else Module1::blindLevel[channel] = level;
    });
    // A load while blind levels are shown skips this step, so it ends with blindLevel and the
    // faders.
    if (Module1::liveMode == 1) Module1::updateLevels();
}

void WinCueList::deleteCue()
{
    // Ends an open edit before the row under it can vanish; the question below then also shows the
    // name as just typed.
    commitEdit();
    const int r = ListBox1->ListIndex();
    if (r < 0) {
        fw::MsgBox(QStringLiteral("First, you must click to select a cue to delete in the Cuelist."));
        return;
    }
    // Number and name both go into the question, for example "Delete cue: 3: Sunset".
    const QString text = QStringLiteral("Delete cue: ") + ListBox1->Cell(r, cuerow::kCueNumber) +
                         QStringLiteral(": ") + ListBox1->Cell(r, cuerow::kCueName);
    // An answer other than OK leaves both the rows and showChanged as they were.
    if (fw::MsgBox(text, fw::MsgButtons::OkCancel, QStringLiteral("DeleteCue"), fw::MsgIcon::Caution) ==
        fw::MsgResult::Ok) {
        ListBox1->RemoveRow(r);
        Module1::showChanged = true;
    }
}

// --- menu ----------------------------------------------------------------

void WinCueList::AddMenuHandlers()
{
    // Each lambda captures this window, so a binding must not be called once the window is gone.
    // The handlers stay thin: they forward to the cue operations above, to Module1, to the console
    // or to another window.
    auto* bar = MenuBar1::instance();
    bar->bind(this, QStringLiteral("CuesRecord"), [this] { return _CuesRecord_Action(); });
    bar->bind(this, QStringLiteral("FileOpen"), [this] { return _FileOpen_Action(); });
    bar->bind(this, QStringLiteral("FileSave"), [this] { return _FileSave_Action(); });
    bar->bind(this, QStringLiteral("FadersBlind"), [this] { return _FadersBlind_Action(); });
    bar->bind(this, QStringLiteral("FadersLive"), [this] { return _FadersLive_Action(); });
    bar->bind(this, QStringLiteral("FileNewShow"), [this] { return _FileNewShow_Action(); });
    bar->bind(this, QStringLiteral("FileSaveAs"), [this] { return _FileSaveAs_Action(); });
    bar->bind(this, QStringLiteral("HelpHelp"), [this] { return _HelpHelp_Action(); });
    bar->bind(this, QStringLiteral("HelpAbout"), [this] { return _HelpAbout_Action(); });
    bar->bind(this, QStringLiteral("CuesGo"), [this] { return _CuesGo_Action(); });
    bar->bind(this, QStringLiteral("EditConfig"), [this] { return _EditConfig_Action(); });
    bar->bind(this, QStringLiteral("EditConfigMIDI"), [this] { return _EditConfigMIDI_Action(); });
    bar->bind(this, QStringLiteral("CuesDelete"), [this] { return _CuesDelete_Action(); });
    bar->bind(this, QStringLiteral("CuesExport"), [this] { return _CuesExport_Action(); });
}

bool WinCueList::_CuesRecord_Action()
{
    recordCue(0);
    return false;
}
bool WinCueList::_FileOpen_Action()
{
    Module1::readShow();
    return false;
}
bool WinCueList::_FileSave_Action()
{
    Module1::writeShow(Module1::currentShowPath);
    return false;
}
bool WinCueList::_FadersBlind_Action()
{
    WinMain::instance()->doBlind();
    return false;
}
bool WinCueList::_FadersLive_Action()
{
    WinMain::instance()->doLive();
    return false;
}
bool WinCueList::_FileNewShow_Action()
{
    // The question lives here because newShow erases without asking.
    if (fw::MsgBox(QStringLiteral("Erase current show?"), fw::MsgButtons::OkCancel) == fw::MsgResult::Ok)
        newShow();
    return false;
}
bool WinCueList::_FileSaveAs_Action()
{
    // Passing no path is what sets Save As apart from Save, which hands over currentShowPath.
    Module1::writeShow();
    return false;
}
bool WinCueList::_HelpHelp_Action()
{
    showWindow(WinHelp::instance());
    return false;
}
bool WinCueList::_HelpAbout_Action()
{
    showWindow(WinAbout::instance());
    return false;
}
bool WinCueList::_CuesGo_Action()
{
    WinMain::instance()->doGo();
    return false;
}
bool WinCueList::_EditConfig_Action()
{
    showWindow(winConfig::instance());
    return false;
}
bool WinCueList::_EditConfigMIDI_Action()
{
    showWindow(WinConfigMIDI::instance());
    return false;
}
bool WinCueList::_CuesDelete_Action()
{
    deleteCue();
    return true;
}
bool WinCueList::_CuesExport_Action()
{
    WinMain::instance()->doExport();
    return false;
}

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
#include "showdata/module1.h"
#include "showdata/win_config.h"

#include <QLabel>
#include <QLineEdit>

// Passing 0 means no cue number was given, so recordCue takes the number from the selected row.
void WinCueList::btnSaveCue_Action() { recordCue(0); }
void WinCueList::btnSave_Action() { Module1::writeShow(Module1::currentShowPath); }
void WinCueList::btnLoad_Action() { Module1::readShow(); }
void WinCueList::btnToLive_Action() { doToLive(); }
void WinCueList::btnToBlind_Action() { doToBlind(); }
void WinCueList::btnDeleteCue_Action() { deleteCue(); }

// Opens the record dialog prefilled from the selected row and writes no cue row itself. A positive
// x replaces only the number: with cue 5 selected and x = 12, the dialog shows number 12 but keeps
// cue 5's name, fade time and follow.
void WinCueList::recordCue(double x)
{
    winNewCue* dialog = winNewCue::instance();
    dialog->show();
    dialog->raise();
    const int r = ListBox1->ListIndex();
    // With no row selected the number field stays empty (unless a number was
    // given), so OK cannot overwrite a cue by accident.
    dialog->txtCueNum->setText(x > 0 ? fw::Str(x) : ListBox1->Cell(r, 0));
    dialog->txtCueName->setText(ListBox1->Cell(r, 1));
    dialog->txtFadeTime->setText(ListBox1->Cell(r, 2));
    dialog->txtFollow->setText(ListBox1->Cell(r, 3));
    Module1::showChanged = true;
}

// Leaves a one-row list: cue 1, Blackout, with fade time 0 and every channel at 0. It asks for no
// confirmation, so the caller must do that first, as the New Show menu handler does.
void WinCueList::newShow()
{
    ListBox1->DeleteAllRows();
    ListBox1->AddRow(QStringLiteral("1"));
    const int row = ListBox1->LastIndex();
    ListBox1->SetCell(row, 1, QStringLiteral("Blackout"));
    ListBox1->SetCell(row, 2, QStringLiteral("0"));
    // Columns 0 to 3 hold number, name, fade time and follow, so channel i is in column 3 + i:
    // channel 1 in column 4, channel 10 in column 13.
    for (int i = 1; i <= Module1::numChannels; ++i) ListBox1->SetCell(row, 3 + i, QStringLiteral("0"));
    // An index of -1 means no selection, which the load and delete operations test for with r < 0.
    ListBox1->SetListIndex(-1);
    Module1::showChanged = false;
}

// Copies the selected cue's levels into the live table whatever the mode. Only the next step
// differs: in live mode the faders are moved to the new levels, otherwise they stay where they are
// and updateLevels is called directly.
void WinCueList::doToLive()
{
    const int r = ListBox1->ListIndex();
    if (r < 0) return;
    WinMain* console = WinMain::instance();
    for (int i = 1; i <= Module1::numChannels; ++i)
        Module1::chanLevel[i] = cueRowLevel(ListBox1->Cell(r, 3 + i));
    lblStatus->setText(QStringLiteral("Cue: ") + ListBox1->Cell(r, 0) + QLatin1Char(' ') +
                       ListBox1->Cell(r, 1) + QStringLiteral(" loaded into Live."));
    if (Module1::liveMode == 1) {
        // The hold lasts to the end of this block, so stored levels do not drag grouped faders
        // along. Faders count from 0 and channels from 1, so fader 0 takes chanLevel[1].
        GroupHold hold(console);
        for (int j = 0; j < Module1::numChannels; ++j)
            console->setFaderLevel(j, Module1::chanLevel[j + 1]);
    } else {
        Module1::updateLevels();
    }
}

// Counterpart of doToLive for the blind table. The faders move only when liveMode is 0; otherwise
// the levels are just stored. updateLevels is not called here in either case.
void WinCueList::doToBlind()
{
    const int r = ListBox1->ListIndex();
    if (r < 0) return;
    WinMain* console = WinMain::instance();
    for (int i = 1; i <= Module1::numChannels; ++i)
        Module1::blindLevel[i] = cueRowLevel(ListBox1->Cell(r, 3 + i));
    lblStatus->setText(QStringLiteral("Cue: ") + ListBox1->Cell(r, 0) + QLatin1Char(' ') +
                       ListBox1->Cell(r, 1) + QStringLiteral(" loaded into Blind."));
    if (Module1::liveMode == 0) {
        GroupHold hold(console);
        for (int j = 0; j < Module1::numChannels; ++j)
            console->setFaderLevel(j, Module1::blindLevel[j + 1]);
    }
}

// Loads the selected row into the table that the current mode selects and makes it the current
// cue, which doToLive and doToBlind do not do.
void WinCueList::ListBox1_DoubleClick()
{
    const int r = ListBox1->ListIndex();
    if (r < 0) return;
    WinMain* console = WinMain::instance();
    Module1::currentCueIndex = r;
    lblStatus->setText(QStringLiteral(" Cue: ") + ListBox1->Cell(r, 0) + QStringLiteral(" loaded."));
    {
        // The inner scope releases the hold before updateLevels runs. Each level is stored before
        // its fader moves, so the table already holds that channel's new value when the slider
        // changes.
        GroupHold hold(console);
        for (int i = 1; i <= Module1::numChannels; ++i) {
            const int v = cueRowLevel(ListBox1->Cell(r, 3 + i));
            if (Module1::liveMode == 1) Module1::chanLevel[i] = v;
            else Module1::blindLevel[i] = v;
            console->setFaderLevel(i - 1, v);
        }
    }
    // A blind load leaves chanLevel untouched, so updateLevels is skipped.
    if (Module1::liveMode == 1) Module1::updateLevels();
}

void WinCueList::deleteCue()
{
    const int r = ListBox1->ListIndex();
    if (r < 0) {
        fw::MsgBox(QStringLiteral("First, you must click to select a cue to delete in the Cuelist."));
        return;
    }
    const QString text = QStringLiteral("Delete cue: ") + ListBox1->Cell(r, 0) + QStringLiteral(": ") +
                         ListBox1->Cell(r, 1);
    // Any answer but Ok leaves both the list and the changed flag as they were.
    if (fw::MsgBox(text, fw::MsgButtons::OkCancel, QStringLiteral("DeleteCue"), fw::MsgIcon::Caution) ==
        fw::MsgResult::Ok) {
        ListBox1->RemoveRow(r);
        Module1::showChanged = true;
    }
}

// --- menu ----------------------------------------------------------------

void WinCueList::AddMenuHandlers()
{
    // The handlers capture this, so they may run only while this window exists.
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
    if (fw::MsgBox(QStringLiteral("Erase current show?"), fw::MsgButtons::OkCancel) == fw::MsgResult::Ok)
        newShow();
    return false;
}
bool WinCueList::_FileSaveAs_Action()
{
    // No path is passed here, whereas Save hands over currentShowPath.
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

// Load Next, Go to cue, Load Prev and Back.
#include "console/win_main.h"
#include "cuelist/win_cuelist.h"
#include "platform/framework/listbox.h"
#include "platform/framework/numtext.h"
#include "platform/framework/ticks.h"
#include "model/cue_row.h"
#include "showdata/module1_routines.h"


namespace {
fw::ListBox* cues() { return WinCueList::instance()->ListBox1; }
// A cue cell still being typed into is part of the show the stepping reads.
void commitCueEdit() { WinCueList::instance()->commitEdit(); }
}

void WinMain::pbLoadNext_Action() { loadNextCue(); }
void WinMain::pbLoadPrev_Action() { loadPrevCue(); }
void WinMain::pbBack_Action() { doBack(); }

// Puts the crossfader at 255, where a fade begins: Timer1_Action() computes 255 - r * 255, and r
// starts at 0. Module1::enableXfader is down only around setValue(), which marks this move as a
// reset and not a crossfade.
void WinMain::resetCrossfader()
{
    Module1::enableXfader = false;
    slXfader->setValue(255);
    Module1::enableXfader = true;
}

// Must run before loadRowIntoBlind(), which overwrites the blind levels and the label taken over
// here. In Live mode the levels pass through showLevels(), with a callback that stores them in
// chanLevel; otherwise the faders keep showing the blind set and only the numbers are copied.
void WinMain::makeBlindLive(FaderLoad how)
{
    if (Module1::liveMode == 1) {
        showLevels(Module1::blindLevel, how, [](int channel, int level) { Module1::chanLevel[channel] = level; });
    } else {
        for (int i = 1; i <= Module1::numChannels; ++i) Module1::chanLevel[i] = Module1::blindLevel[i];
    }
    lblCurrCue->setText(lblNextCue->text());
}

void WinMain::loadRowIntoBlind(int r, bool nextLabelWithNumber, bool loadFollow, FaderLoad how)
{
    using namespace cuerow;
    fw::ListBox* list = cues();
    const QString c0 = list->Cell(r, kCueNumber);
    const QString c1 = list->Cell(r, kCueName);
    lblNextCue->setText(nextLabelWithNumber ? c0 + QLatin1Char(' ') + c1 : c1);
    // doGo() reads the fade length from this label and Timer1_Action() then counts it down in
    // place, so each load has to fill it afresh.
    lblFadeTime->setText(list->Cell(r, kCueTime));
    if (loadFollow) {
        Module1::currentFollow = list->Cell(r, kCueFollow);
        const bool follow = !Module1::currentFollow.isEmpty();
        lblFollow->setVisible(follow);
        lblFollowTime->setVisible(follow);
        // Timer1_Action() reads this text when the fade ends. Without a follow time the old text
        // stays, hidden and unread, because currentFollow is empty.
        if (follow) lblFollowTime->setText(Module1::currentFollow);
    }
    for (int i = 1; i <= Module1::numChannels; ++i)
        Module1::blindLevel[i] = cueRowLevel(list->Cell(r, levelColumn(i)));
    WinCueList::instance()->lblStatus->setText(QStringLiteral("Cue: ") + c0 + QLatin1Char(' ') + c1 +
                                               QStringLiteral(" loaded into Blind."));
    if (Module1::liveMode == 0) showLevels(Module1::blindLevel, how);
    resetCrossfader();
}

void WinMain::loadNextCue()
{
    commitCueEdit();
    fw::ListBox* list = cues();
    if (list->ListCount() == 0) return;
    makeBlindLive(FaderLoad::Quiet);
    // With five rows, index 4 steps to 5, past the end, and wraps to row 0; -1 steps to row 0 as
    // well.
    Module1::currentCueIndex += 1;
    if (Module1::currentCueIndex > list->ListCount() - 1 || Module1::currentCueIndex < 0)
        Module1::currentCueIndex = 0;
    list->SetListIndex(Module1::currentCueIndex);
    loadRowIntoBlind(Module1::currentCueIndex, true, true, FaderLoad::Quiet);
}

void WinMain::goCue(double number)
{
    commitCueEdit();
    const int row = WinCueList::instance()->findCue(fw::Str(number));
    // An unknown cue number ends here, before any level, label or index has changed.
    if (row < 0) return;
    Module1::currentCueIndex = row;
    makeBlindLive(FaderLoad::Refresh);
    cues()->SetListIndex(row);
    loadRowIntoBlind(row, true, true, FaderLoad::Refresh);
    doGo();
}

bool WinMain::loadEarlierCue(int steps)
{
    commitCueEdit();
    fw::ListBox* list = cues();
    if (list->ListCount() == 0) return false;
    // Never before the first row and never past the last (rows may have
    // been deleted since the last load).
    int index = Module1::currentCueIndex - steps;
    if (index < 0) index = 0;
    if (index > list->ListCount() - 1) index = list->ListCount() - 1;
    Module1::currentCueIndex = index;
    list->SetListIndex(Module1::currentCueIndex);
    const int r = list->ListIndex();
    if (r < 0) return false;
    loadRowIntoBlind(r, false, false, FaderLoad::Refresh);
    return true;
}

void WinMain::loadPrevCue() { loadEarlierCue(1); }

void WinMain::doBack()
{
    // The index names the cue waiting in Blind, so the cue before the live one is normally two
    // rows up: with row 5 waiting, row 3 is loaded and faded in. From row 1 the result -1 is
    // raised to 0. An empty list starts no fade.
    if (loadEarlierCue(2)) doGo();
}

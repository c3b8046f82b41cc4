// Load Next, Go to cue, Load Prev and Back.
#include "console/win_main.h"
#include "cuelist/win_cuelist.h"
#include "platform/framework/listbox.h"
#include "platform/framework/numtext.h"
#include "platform/framework/ticks.h"
#include "showdata/module1.h"


namespace {
fw::ListBox* cues() { return WinCueList::instance()->ListBox1; }
}

void WinMain::pbLoadNext_Action() { loadNextCue(); }
void WinMain::pbLoadPrev_Action() { loadPrevCue(); }
void WinMain::pbBack_Action() { doBack(); }

// enableXfader is down only while code moves the slider, so a handler that checks it can tell this
// move from the operator's.
void WinMain::resetCrossfader()
{
    Module1::enableXfader = false;
    slXfader->setValue(255);
    Module1::enableXfader = true;
}

// Must run before loadRowIntoBlind, which overwrites both the blind levels and the lblNextCue text
// copied here. Levels count from 1 and faders from 0, so channel 1 sets fader 0. The faders move
// only in live mode; in blind mode they go on showing the blind levels.
void WinMain::makeBlindLive(bool suppressGroup)
{
    GroupHold guard(this);
    for (int i = 1; i <= Module1::numChannels; ++i) {
        Module1::chanLevel[i] = Module1::blindLevel[i];
        if (Module1::liveMode == 1) {
            if (suppressGroup) Module1::enableFaders = false;
            setFaderLevel(i - 1, Module1::chanLevel[i]);
            if (suppressGroup) Module1::enableFaders = true;
        }
    }
    lblCurrCue->setText(lblNextCue->text());
}

void WinMain::loadRowIntoBlind(int r, bool nextLabelWithNumber, bool loadFollow, bool suppressGroup)
{
    fw::ListBox* list = cues();
    const QString c0 = list->Cell(r, 0);
    const QString c1 = list->Cell(r, 1);
    lblNextCue->setText(nextLabelWithNumber ? c0 + QLatin1Char(' ') + c1 : c1);
    lblFadeTime->setText(list->Cell(r, 2));
    // Without loadFollow, the follow time and its labels keep what the last load that set them
    // left there.
    if (loadFollow) {
        Module1::currentFollow = list->Cell(r, 3);
        const bool follow = !Module1::currentFollow.isEmpty();
        lblFollow->setVisible(follow);
        lblFollowTime->setVisible(follow);
        if (follow) lblFollowTime->setText(Module1::currentFollow);
    }
    // Columns 0 to 3 hold number, name, fade time and follow time, so channel 1 reads column 4 and
    // channel 24 column 27.
    for (int i = 1; i <= Module1::numChannels; ++i)
        Module1::blindLevel[i] = cueRowLevel(list->Cell(r, 3 + i));
    WinCueList::instance()->lblStatus->setText(QStringLiteral("Cue: ") + c0 + QLatin1Char(' ') + c1 +
                                               QStringLiteral(" loaded into Blind."));
    // Faders follow the new blind levels only in blind mode; in live mode they stay on the live
    // ones.
    if (Module1::liveMode == 0) {
        GroupHold guard(this);
        if (suppressGroup) Module1::enableFaders = false;
        for (int i = 0; i < Module1::numChannels; ++i) setFaderLevel(i, Module1::blindLevel[i + 1]);
        if (suppressGroup) Module1::enableFaders = true;
    }
    resetCrossfader();
}

void WinMain::loadNextCue()
{
    fw::ListBox* list = cues();
    if (list->ListCount() == 0) return;
    makeBlindLive(true);
    // Wraps to the first row: with 3 rows, index 2 becomes 3, which is past the last row, and ends
    // as 0. An index left too high by deleted rows ends at 0 as well.
    Module1::currentCueIndex += 1;
    if (Module1::currentCueIndex > list->ListCount() - 1 || Module1::currentCueIndex < 0)
        Module1::currentCueIndex = 0;
    list->SetListIndex(Module1::currentCueIndex);
    loadRowIntoBlind(Module1::currentCueIndex, true, true, true);
}

void WinMain::goCue(double number)
{
    fw::ListBox* list = cues();
    const QString text = fw::Str(number);
    int row = -1;
    // Compares text, not numbers, so a cell must be spelled just as fw::Str writes the number. The
    // first of several equal rows wins, and without a match the method returns before it has
    // changed anything.
    for (int r = 0; r < list->ListCount(); ++r) {
        if (list->Cell(r, 0) == text) {
            row = r;
            break;
        }
    }
    if (row < 0) return;
    Module1::currentCueIndex = row;
    makeBlindLive(false);
    list->SetListIndex(row);
    loadRowIntoBlind(row, true, true, false);
    doGo();
}

namespace {
// The row Load Prev and Back step back to: never before the first row and
// never past the last (rows may have been deleted since the last load).
int stepBack(int steps)
{
    fw::ListBox* list = cues();
    int index = Module1::currentCueIndex - steps;
    if (index < 0) index = 0;
    if (index > list->ListCount() - 1) index = list->ListCount() - 1;
    return index;
}
} // namespace

// Only blind is loaded: the live levels and the current cue's label stay, as makeBlindLive is not
// called.
void WinMain::loadPrevCue()
{
    fw::ListBox* list = cues();
    if (list->ListCount() == 0) return;
    Module1::currentCueIndex = stepBack(1);
    list->SetListIndex(Module1::currentCueIndex);
    const int r = list->ListIndex();
    if (r < 0) return;
    loadRowIntoBlind(r, false, false, false);
}

void WinMain::doBack()
{
    fw::ListBox* list = cues();
    if (list->ListCount() == 0) return;
    // After loadNextCue the index names the row waiting in blind, one past the live cue. With row
    // 5 waiting and row 4 live, two steps reach row 3, the cue before the live one.
    Module1::currentCueIndex = stepBack(2);
    list->SetListIndex(Module1::currentCueIndex);
    const int r = list->ListIndex();
    if (r < 0) return;
    loadRowIntoBlind(r, false, false, false);
    doGo();
}

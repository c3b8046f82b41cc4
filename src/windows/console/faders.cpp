// Channel faders, crossfader, grand master and fader groups.
#include "console/win_main.h"
#include "showdata/module1_routines.h"

namespace {
const QColor kSelected(208, 208, 0);
const QColor kUnselected(0, 160, 0);

void markLabel(QLabel* label, bool selected)
{
    QFont f = label->font();
    f.setBold(selected);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, selected ? kSelected : kUnselected);
    label->setPalette(p);
}
} // namespace

// The sliders count downwards: value 30 is level 70. Fader i belongs to channel i + 1, and
// liveMode decides which set of levels is written.
void WinMain::Slider1_ValueChanged(int i)
{
    const int level = 100 - Slider1[i]->value();
    SliderLabel1[i]->setText(QString::number(level));
    if (Module1::liveMode == 1) Module1::chanLevel[i + 1] = level;
    else Module1::blindLevel[i + 1] = level;
    // lastFaderLevel still holds the level before this move, so going from 50 to 70 passes +20 to
    // the group. It may be updated only after this step.
    if (Module1::enableFaders && !loadingCue_)
        moveGroup(i, level - Module1::lastFaderLevel[i]);
    if (Module1::liveMode == 1 && Module1::enableFaders) Module1::updateLevels();
    drawLabels();
    Module1::lastFaderLevel[i] = level;
}

void WinMain::showLevels(const std::array<int, 513>& levels, FaderLoad how,
                         const std::function<void(int channel, int level)>& store)
{
    GroupHold hold(this);
    const bool quiet = how == FaderLoad::Quiet;
    for (int i = 1; i <= Module1::numChannels; ++i) {
        const int level = levels[static_cast<size_t>(i)];
        // Runs before the fader moves: doBlackout uses store to read the slider's old position.
        if (store) store(i, level);
        if (quiet) Module1::enableFaders = false;
        setFaderLevel(i - 1, level);
        if (quiet) Module1::enableFaders = true;
    }
}

// Each setValue that changes a slider leads back into Slider1_ValueChanged; with enableFaders off,
// that neither starts another group move nor calls updateLevels. The caller updates the output
// once, after the whole group has moved. Levels stop at 0 and 100: 90 with d = 20 becomes 100, and
// a later -20 gives 80.
void WinMain::moveGroup(int m, int d)
{
    Module1::enableFaders = false;
    for (int j = 0; j < Module1::numChannels && j < 24; ++j) {
        if (!Module1::selectedChannel[j] || j == m) continue;
        int v = Module1::lastFaderLevel[j] + d;
        if (v > 100) v = 100;
        if (v < 0) v = 0;
        Slider1[j]->setValue(100 - v);
        Module1::lastFaderLevel[j] = v;
        SliderLabel1[j]->setText(QString::number(v));
        if (Module1::liveMode == 1) Module1::chanLevel[j + 1] = v;
        else Module1::blindLevel[j + 1] = v;
    }
    Module1::enableFaders = true;
}

void WinMain::slXfader_ValueChanged()
{
    if (Module1::enableXfader) Module1::updateLevels();
}

void WinMain::slGrandMaster_ValueChanged() { Module1::updateLevels(); }

bool WinMain::chanLabel_MouseDown(int index)
{
    doSelectChan(index);
    return false;
}

void WinMain::btnUnGroup_Action() { doUnGroup(); }

void WinMain::doSelectChan(int i)
{
    if (i < 0 || i >= 24) return;
    const bool select = !Module1::selectedChannel[i];
    Module1::selectedChannel[i] = select;
    markLabel(chanLabel[i], select);
}

// Clears all 24 marks, whatever numChannels is; the fader levels stay as they are.
void WinMain::doUnGroup()
{
    for (int j = 0; j < 24; ++j) {
        Module1::selectedChannel[j] = false;
        markLabel(chanLabel[j], false);
    }
}

// Blackout, Out, Full, Live and Blind.
#include "console/menubar.h"
#include "console/win_main.h"
#include "showdata/module1_routines.h"

namespace {
void setUnderline(QWidget* w, bool on)
{
    QFont f = w->font();
    f.setUnderline(on);
    w->setFont(f);
}
void setBold(QWidget* w, bool on)
{
    QFont f = w->font();
    f.setBold(on);
    w->setFont(f);
}
void check(const char* item, bool on)
{
    if (auto* a = MenuBar1::instance()->item(QString::fromLatin1(item))) a->setChecked(on);
}
} // namespace

void WinMain::pbBlackout_Action() { doBlackout(); }
void WinMain::pbAllOut_Action() { doAllOut(); }
void WinMain::pbAllFull_Action() { doAllFull(); }
void WinMain::pbLive_Action() { doLive(); }
void WinMain::pbBlind_Action() { doBlind(); }

namespace {
// Every channel at one level.
std::array<int, 513> allAt(int level)
{
    std::array<int, 513> levels{};
    levels.fill(level);
    return levels;
}
} // namespace

void WinMain::doBlackout()
{
    if (!Module1::inBlackout) {
        setBold(pbBlackout, true);
        setUnderline(pbBlackout, true);
        Module1::inBlackout = true;
        // Each fader's position is saved just before it is pulled down.
        showLevels(allAt(0), FaderLoad::Refresh,
                   [this](int channel, int) { Module1::blackoutBuffer[channel - 1] = Slider1[channel - 1]->value(); });
    } else {
        Module1::inBlackout = false;
        setBold(pbBlackout, false);
        setUnderline(pbBlackout, false);
        std::array<int, 513> saved{};
        for (int i = 1; i <= Module1::numChannels; ++i) saved[i] = 100 - Module1::blackoutBuffer[i - 1];
        showLevels(saved);
    }
}

void WinMain::doAllOut() { showLevels(allAt(0)); }

void WinMain::doAllFull() { showLevels(allAt(100)); }

void WinMain::doLive() { showMode(1); }

void WinMain::doBlind() { showMode(0); }

void WinMain::showMode(int mode)
{
    // The mode switches before the faders move, so each moved fader writes
    // back the level of the set it now shows.
    const bool live = mode == 1;
    Module1::liveMode = mode;
    check("FadersBlind", !live);
    check("FadersLive", live);
    setUnderline(pbBlind, !live);
    setUnderline(pbLive, live);
    lblLiveBlind->setText(live ? QStringLiteral("Live") : QStringLiteral("Blind"));
    showLevels(live ? Module1::chanLevel : Module1::blindLevel);
}

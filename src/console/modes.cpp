// Blackout, Out, Full, Live and Blind.
#include "console/menubar.h"
#include "console/win_main.h"
#include "showdata/module1.h"

namespace {
// font() gives no way to change the widget's own font, so a copy is changed and set back.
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
    // A menu without this item is passed over.
    if (auto* a = MenuBar1::instance()->item(QString::fromLatin1(item))) a->setChecked(on);
}
} // namespace

void WinMain::pbBlackout_Action() { doBlackout(); }
void WinMain::pbAllOut_Action() { doAllOut(); }
void WinMain::pbAllFull_Action() { doAllFull(); }
void WinMain::pbLive_Action() { doLive(); }
void WinMain::pbBlind_Action() { doBlind(); }

// Toggles. The buffer holds raw slider positions, which run against the level: 100 is out, 0 is
// full. A slider at 30 is saved as 30, goes to 100 and returns to 30 on the second call.
void WinMain::doBlackout()
{
    GroupHold hold(this);
    if (!Module1::inBlackout) {
        setBold(pbBlackout, true);
        setUnderline(pbBlackout, true);
        // Set before the sliders move, so that whatever reacts to the moves already sees the
        // blackout; the release clears it first too.
        Module1::inBlackout = true;
        for (int i = 0; i < Module1::numChannels; ++i) {
            Module1::blackoutBuffer[i] = Slider1[i]->value();
            Slider1[i]->setValue(100);
        }
    } else {
        Module1::inBlackout = false;
        setBold(pbBlackout, false);
        setUnderline(pbBlackout, false);
        for (int i = 0; i < Module1::numChannels; ++i) Slider1[i]->setValue(Module1::blackoutBuffer[i]);
    }
}

void WinMain::doAllOut()
{
    GroupHold hold(this);
    for (int i = 0; i < Module1::numChannels; ++i) Slider1[i]->setValue(100);
}

void WinMain::doAllFull()
{
    GroupHold hold(this);
    for (int i = 0; i < Module1::numChannels; ++i) Slider1[i]->setValue(0);
}

void WinMain::doLive()
{
    GroupHold hold(this);
    // The mode changes before the faders do, so code that runs on their moves finds the new mode.
    // Fader i shows channel i + 1.
    Module1::liveMode = 1;
    check("FadersBlind", false);
    check("FadersLive", true);
    setUnderline(pbBlind, false);
    setUnderline(pbLive, true);
    lblLiveBlind->setText(QStringLiteral("Live"));
    for (int i = 0; i < Module1::numChannels; ++i) setFaderLevel(i, Module1::chanLevel[i + 1]);
}

void WinMain::doBlind()
{
    GroupHold hold(this);
    Module1::liveMode = 0;
    check("FadersBlind", true);
    check("FadersLive", false);
    setUnderline(pbBlind, true);
    setUnderline(pbLive, false);
    lblLiveBlind->setText(QStringLiteral("Blind"));
    // Mirror of doLive: the faders now show the blind levels, and chanLevel is not written here.
    for (int i = 0; i < Module1::numChannels; ++i) setFaderLevel(i, Module1::blindLevel[i + 1]);
}

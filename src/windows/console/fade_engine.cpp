// Go, the fade and follow engine, Pause and Set time.
#include "console/win_main.h"
#include "platform/framework/numtext.h"
#include "platform/framework/ticks.h"
#include "showdata/module1_routines.h"

#include <algorithm>

namespace {
// A fade or follow wait lasts at most 10000 seconds: a time typed into a cue
// (however large, or infinite) must not stall the show.
constexpr double kMaxTicks = 10000.0 * 60;
double timeInTicks(const QString& seconds) { return std::min(fw::Val(seconds) * 60, kMaxTicks); }
} // namespace

void WinMain::pbGo_Action() { doGo(); }
void WinMain::pbStop_Action() { doPause(); }

void WinMain::doGo()
{
    Module1::fadeLength = timeInTicks(lblFadeTime->text());
    Module1::startTime = fw::Ticks();
    Timer1->start();
}

void WinMain::doPause() { Timer1->stop(); }

void WinMain::setTime(double seconds) { lblFadeTime->setText(fw::Str(seconds)); }

void WinMain::Timer1_Action()
{
    if (inTimer1_) return;
    struct Entered {
        bool& flag;
        explicit Entered(bool& f) : flag(f) { flag = true; }
        ~Entered() { flag = false; }
    } entered(inTimer1_);
    const double e = static_cast<double>(fw::Ticks() - Module1::startTime);
    if (Module1::doingFollow) {
        lblFollowTime->setText(fw::FormatTenths((Module1::followLength - e) / 60));
        if (!(e < Module1::followLength)) {
            Module1::doingFollow = false;
            Timer1->stop();
            loadNextCue();
            doGo();
        }
    } else {
        lblFadeTime->setText(fw::FormatTenths((Module1::fadeLength - e) / 60));
        const double r = Module1::fadeLength == 0 ? 1.0 : e / Module1::fadeLength;
        // The crossfader only ever holds 0..255: a late tick or a negative
        // fade time is limited here.
        const int position = std::clamp(fw::RoundHalfAway(255 - r * 255), 0, 255);
        slXfader->setValue(position);
        if (!(e < Module1::fadeLength)) {
            if (!Module1::currentFollow.isEmpty()) {
                Module1::followLength = timeInTicks(lblFollowTime->text());
                Module1::doingFollow = true;
                Module1::startTime = fw::Ticks();
            } else {
                Timer1->stop();
                loadNextCue();
            }
        }
    }
}

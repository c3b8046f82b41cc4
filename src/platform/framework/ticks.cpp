#include "ticks.h"

#include <QElapsedTimer>
#include <climits>

namespace fw {

namespace {
std::function<int()>& source()
{
    static std::function<int()> s;
    return s;
}

int monotonicTicks()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    const qint64 ticks = timer.elapsed() * 60 / 1000;
    return ticks > INT_MAX ? INT_MAX : static_cast<int>(ticks);
}
} // namespace

int Ticks()
{
    const auto& s = source();
    return s ? s() : monotonicTicks();
}

void SetTickSource(std::function<int()> s) { source() = std::move(s); }

bool TicksReplaced() { return static_cast<bool>(source()); }

} // namespace fw

#include "ticks.h"

#include <QElapsedTimer>

namespace fw {

namespace {
std::function<std::int64_t()>& source()
{
    static std::function<std::int64_t()> s;
    return s;
}

std::int64_t monotonicTicks()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // Milliseconds in 64 bits last for millions of years; so do the ticks.
    return timer.elapsed() * 60 / 1000;
}
} // namespace

std::int64_t Ticks()
{
    const auto& s = source();
    return s ? s() : monotonicTicks();
}

void SetTickSource(std::function<std::int64_t()> s) { source() = std::move(s); }

bool TicksReplaced() { return static_cast<bool>(source()); }

} // namespace fw

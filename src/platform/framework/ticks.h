#pragma once
// The 60-per-second tick counter. It reads a monotonic clock; tests replace
// the source with a clock they advance by hand.
#include <cstdint>
#include <functional>

namespace fw {

// Ticks (1/60 s) since the counter was first read, as a whole number. 64 bits
// wide: it never wraps or stops while the program runs.
std::int64_t Ticks();

// Replace the tick source; an empty function restores the monotonic clock.
void SetTickSource(std::function<std::int64_t()> source);

// True while a replaced source is in use (the ticks are not the clock's).
bool TicksReplaced();

} // namespace fw

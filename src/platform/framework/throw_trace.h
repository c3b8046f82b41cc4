#pragma once
// The call stack of the last C++ throw on the calling thread, recorded at
// the throw itself (a hook on the C++ runtime's throw), so that an error
// report can show where an error was raised rather than where it was caught.

namespace fw {

// Copies up to `max` return addresses of the last throw on this thread into
// `out` (for backtrace_symbols); returns their number, 0 before any throw.
int LastThrowFrames(void** out, int max);

} // namespace fw

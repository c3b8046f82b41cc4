// Every C++ throw passes through here first, so an error report can show
// where the error was raised rather than where it was caught. Kept free of
// C++ library headers: the compiler knows its own declaration of the hook.
#include "platform/framework/throw_trace.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <stdlib.h>

namespace {
constexpr int kMaxFrames = 64;
thread_local void* frames[kMaxFrames];
thread_local int frameCount = 0;
} // namespace

extern "C" [[noreturn]] void __cxa_throw(void* object, void* type, void (*destroy)(void*))
{
    frameCount = backtrace(frames, kMaxFrames);
    using Throw = void (*)(void*, void*, void (*)(void*));
    static Throw real = reinterpret_cast<Throw>(dlsym(RTLD_NEXT, "__cxa_throw"));
    real(object, type, destroy);
    abort();
}

int fw::LastThrowFrames(void** out, int max)
{
    int n = frameCount < max ? frameCount : max;
    for (int i = 0; i < n; ++i) out[i] = frames[i];
    return n;
}

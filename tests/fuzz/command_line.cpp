// Fuzz target: the command line's key handling (window-free).
//
// Each input byte is one key. After every key the command-line variables
// must stay sound: the level within 0..100, the echo holding the typed
// parameter at its end, and every operation within what the console can do
// (channels 1..24, first <= last, numbers finite).
#include "model/command_keys.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what, std::size_t at)
{
    std::fprintf(stderr, "command line check failed: %s at key %zu\n", what, at);
    std::abort();
}

// The keys the console knows, with a few it ignores, chosen by a byte; bytes
// beyond the table are keys as they are (any Latin-1 character).
QString keyFor(std::uint8_t b)
{
    static const char table[] = "0123456789.-+/FfAa@*RrTtGg \r\x03";
    constexpr std::size_t n = sizeof table - 1;
    if (b < 4 * n) return QString(QLatin1Char(table[b % n]));
    if (b == 0xFF) return QString(); // an empty key
    return QString(QChar(b));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr int kChannels = 24;
    CommandKeys::Variables v;
    v.echo = QStringLiteral("command line");
    for (std::size_t i = 0; i < size; ++i) {
        const CommandKeys::Operation op = CommandKeys::doKey(v, keyFor(data[i]), kChannels);
        if (v.cmdLevel < 0 || v.cmdLevel > 100) fail("the level left 0..100", i);
        if (!v.echo.endsWith(v.cmdParam)) fail("the echo does not end with the parameter", i);
        if (!v.currentCommand.isEmpty() && v.currentCommand != QLatin1String("@")) fail("unknown command", i);
        switch (op.kind) {
        case CommandKeys::Operation::SetChannels:
            if (op.first < 1 || op.last > kChannels || op.first > op.last) fail("channels outside 1..24", i);
            if (op.lastCommand != v.currentCmdChannels + QStringLiteral(" @ ") + QString::number(v.cmdLevel))
                fail("the last command does not name the channels and level", i);
            break;
        case CommandKeys::Operation::Record:
        case CommandKeys::Operation::Time:
        case CommandKeys::Operation::GoCue:
            if (!std::isfinite(op.number)) fail("the number is not finite", i);
            break;
        default: break;
        }
        if (op.reset) {
            v.echo.clear();
            v.cmdParam.clear();
            v.currentCommand.clear();
        }
    }
    return 0;
}

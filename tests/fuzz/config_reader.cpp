// Fuzz target: any bytes read as a configuration file, then the settings
// written and read back: they must read back the same, and be written the
// same the second time.
#include "model/config_text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
void fail(const char* what)
{
    std::fprintf(stderr, "config_reader: %s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const showdata::ConfigData read = showdata::parseConfig(bytes);
    // A path read from a file is one line, so it can always be stored.
    if (!showdata::showPathStorable(read)) fail("a read show path holds a line break");
    const QByteArray written = showdata::configBytes(read);
    const showdata::ConfigData back = showdata::parseConfig(written);
    if (!(back == read)) fail("the written settings read back differently");
    if (showdata::configBytes(back) != written) fail("the settings are written differently the second time");
    return 0;
}

// Fuzz target: any bytes read as a show file, then the show written and read
// back. The reader must take anything, keep within its bounds, and what the
// writer makes of a show must read back as the same show (each written line
// ends with ",", so the reader sees one more, empty, field on it).
#include "model/show_text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char* what)
{
    std::fprintf(stderr, "show_reader: %s\n", what);
    std::abort();
}

void checkBounds(const showdata::ShowData& s)
{
    if (s.faderLabels.size() > showdata::kLabelFields) fail("more label fields than entries");
    if (s.hasLabels == s.faderLabels.isEmpty()) fail("a labels section without fields");
    if (!s.hasPatch && !s.patch.isEmpty()) fail("patch rows without a patch section");
    for (const QStringList& row : s.cues)
        if (row.isEmpty() || row.size() > showdata::kMaxCueCells) fail("a cue row outside 1..kMaxCueCells cells");
    int last = 0;
    for (const showdata::PatchRow& r : s.patch) {
        if (r.fader <= last || r.fader > showdata::kPatchFaders) fail("patch rows out of fader order");
        last = r.fader;
    }
    if (s.topAddress < 0 || s.topAddress > showdata::kMaxAddress) fail("top address outside 0..512");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const showdata::ShowData read = showdata::parseShow(bytes);
    checkBounds(read);

    showdata::ShowData expected = read;
    if (expected.hasLabels) {
        expected.faderLabels << QString();
        expected.faderLabels = expected.faderLabels.mid(0, showdata::kLabelFields);
    }
    for (QStringList& row : expected.cues) {
        row << QString();
        row = row.mid(0, showdata::kMaxCueCells);
    }
    expected.topAddress = 0;
    for (const showdata::PatchRow& r : read.patch)
        expected.topAddress = showdata::raiseTopAddress(expected.topAddress, r.addresses);

    const showdata::ShowData back = showdata::parseShow(showdata::showBytes(read));
    checkBounds(back);
    if (!(back == expected)) fail("the written show reads back differently");
    return 0;
}

// The output frame: levels mixed by the crossfader, scaled by the grand
// master, converted to DMX values and stored at every patched address; the
// frame's write command and its monitor line.
#include "model/frame.h"
#include "model/module1.h"
#include "platform/framework/numtext.h"

#include <algorithm>
#include <vector>

namespace Module1 {


namespace {
// Patch entries parsed once per change of their text, not once per frame.
struct PatchCache {
    std::array<QString, 25> text;
    std::array<std::vector<int>, 25> addresses;
    std::array<bool, 25> valid{};
};
PatchCache& patchCache()
{
    static PatchCache cache;
    return cache;
}

const std::vector<int>& addressesOf(int channel)
{
    PatchCache& c = patchCache();
    if (!c.valid[channel] || c.text[channel] != patch[channel]) {
        c.text[channel] = patch[channel];
        c.valid[channel] = true;
        auto& out = c.addresses[channel];
        out.clear();
        for (const auto piece : QStringView(patch[channel]).split(u',')) {
            const int a = fw::CInt(fw::Val(piece));
            // An address outside the frame names nothing and is skipped.
            if (a >= 1 && a <= 512) out.push_back(a);
        }
    }
    return c.addresses[channel];
}

int scaled(int b, int c, float x, float g)
{
    const float xb = x * static_cast<float>(b);
    const double mixed = static_cast<double>(xb) + (1.0 - static_cast<double>(x)) * c;
    const int m = fw::RoundHalfAway(mixed);
    const double v = m * static_cast<double>(g) / 100 * 255;
    return std::clamp(fw::RoundHalfAway(v), 0, 255);
}

const char kHexDigits[] = "0123456789ABCDEF";
} // namespace

void computeFrame(int grandMaster, int crossfader)
{
    const int G = std::clamp(grandMaster, 0, 100);
    const int X = std::clamp(crossfader, 0, 255);
    const float g = static_cast<float>((100.0 - G) / 100.0);
    const float x = static_cast<float>((255.0 - X) / 255.0);
    const int channels = std::min(numChannels, 24);
    for (int i = 1; i <= channels; ++i) {
        const int v = scaled(blindLevel[i], chanLevel[i], x, g);
        for (int a : addressesOf(i)) DMXdata[a] = v;
    }
}

namespace {
// Writes the command into buf (large enough for 512 values); returns its length.
int writeCommand(char* buf, const std::array<int, 513>& data, int top)
{
    char* p = buf;
    *p++ = 'W';
    *p++ = ' ';
    *p++ = '0';
    *p++ = ' ';
    for (int i = 1; i <= top; ++i) {
        const int d = std::clamp(data[i], 0, 255);
        if (d >= 16) *p++ = kHexDigits[d >> 4];
        *p++ = kHexDigits[d & 15];
        *p++ = ' ';
    }
    *p++ = '\r';
    return static_cast<int>(p - buf);
}
constexpr int kCommandMax = 4 + 512 * 3 + 1;
} // namespace

QByteArray frameCommand(const std::array<int, 513>& data, int top)
{
    char buf[kCommandMax];
    return QByteArray(buf, writeCommand(buf, data, std::clamp(top, 0, 512)));
}

QByteArray channelCountCommand(int n)
{
    return QByteArrayLiteral("N ") + fw::Hex(std::clamp(n, 0, 512)).toLatin1() + QByteArrayLiteral(" 20\r");
}

QString monitorText(const std::array<int, 513>& data, int top)
{
    top = std::clamp(top, 0, 512);
    // A blank and the decimal value of every address.
    char monitor[512 * 4];
    char* m = monitor;
    for (int i = 1; i <= top; ++i) {
        const int d = std::clamp(data[i], 0, 255);
        *m++ = ' ';
        if (d >= 100) *m++ = static_cast<char>('0' + d / 100);
        if (d >= 10) *m++ = static_cast<char>('0' + d / 10 % 10);
        *m++ = static_cast<char>('0' + d % 10);
    }
    return QString::fromLatin1(monitor, m - monitor);
}

} // namespace Module1

// Fuzz target: the MIDI framing over input queue 0.
//
// The input is cut into packets that arrive through the read callback one
// at a time; after each, the bytes are framed as the poll frames them and the
// consumed bytes are flushed. An independent reference check verifies that
// every byte stream frames without loss or duplication:
//  - each framed MIDI string, re-encoded into bytes, is exactly the bytes at
//    the framing position of the input, with the length the status byte asks;
//  - each consumed stretch that makes no string is one stray byte or a whole
//    system-exclusive message ending at its first F7;
//  - framing stops only at a message that really is incomplete, and the
//    bytes left in the queue are exactly the unconsumed rest of the input.
#include "model/coremidi_module.h"
#include "model/midi_state.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace CoreMIDImodule_2_1;

namespace {

[[noreturn]] void fail(const char* what, std::size_t at)
{
    std::fprintf(stderr, "framing check failed: %s at input byte %zu\n", what, at);
    std::abort();
}

void deliver(const std::uint8_t* bytes, std::size_t n)
{
    std::vector<std::uint8_t> buffer(4 + 10 + n);
    auto* list = reinterpret_cast<MIDIPacketList*>(buffer.data());
    MIDIPacket* p = MIDIPacketListInit(list);
    if (n) MIDIPacketListAdd(list, buffer.size(), p, 1, n, bytes);
    CM_MIDIReadProc(list, reinterpret_cast<void*>(std::intptr_t{16}), nullptr);
}

// The length a message needs from its status byte: 1 for a stray byte, 0 for
// system exclusive (ends at F7).
std::size_t expectedLength(std::uint8_t b)
{
    switch (b & 0xF0) {
    case 0x80: case 0x90: case 0xA0: case 0xB0: case 0xE0: return 3;
    case 0xC0: case 0xD0: return 2;
    case 0xF0: return b == 0xF0 ? 0 : b == 0xF2 ? 3 : b == 0xF3 ? 2 : 1;
    default: return 1;
    }
}

int hexValue(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return c.unicode() - '0';
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) return c.unicode() - 'A' + 10;
    return -1;
}

// The bytes a MIDI string stands for; empty when it is not of the form
// "HH HH" or "HH HH HH" with upper-case digits.
std::vector<std::uint8_t> reencode(const QString& s)
{
    std::vector<std::uint8_t> out;
    if (s.size() != 5 && s.size() != 8) return {};
    for (qsizetype i = 0; i < s.size(); i += 3) {
        const int hi = hexValue(s[i]);
        const int lo = hexValue(s[i + 1]);
        if (hi < 0 || lo < 0) return {};
        if (i + 2 < s.size() && s[i + 2] != QLatin1Char(' ')) return {};
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return out;
}

// Clears queue 0 and its flush request between inputs.
void emptyQueue()
{
    deliver(nullptr, 0); // carries out a pending flush
    const int n = CM_MIDIEventsNumber(0);
    if (n > 0) {
        CM_FlushRequest(0, n + 1);
        deliver(nullptr, 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    emptyQueue();
    if (size == 0) return 0;
    // The first byte chooses how the rest is cut into packets.
    unsigned cut = data[0];
    const std::uint8_t* input = data + 1;
    const std::size_t total = size - 1;

    std::size_t consumed = 0; // input bytes framed so far
    std::size_t arrived = 0;  // input bytes delivered so far
    while (arrived < total) {
        cut = cut * 1103515245u + 12345u;
        const std::size_t chunk = std::min<std::size_t>(total - arrived, 1 + (cut >> 16) % 7);
        deliver(input + arrived, chunk);
        arrived += chunk;
        if (!CM_FlushCompleted(0)) fail("a flush was not carried out by the next delivery", consumed);
        if (static_cast<std::size_t>(CM_MIDIEventsNumber(0)) != arrived - consumed)
            fail("the queue does not hold exactly the unconsumed bytes", consumed);
        for (std::size_t k = 0; k < arrived - consumed; ++k)
            if (CM_MIDIEvent(0, static_cast<int>(k + 1)) != input[consumed + k])
                fail("a queued byte differs from the input", consumed + k);

        // The poll's loop.
        int start = 1;
        int n = CM_MIDIEventsNumber(0);
        int result = 1;
        while (start <= n && result != 0) {
            QString framed;
            result = MIDI::frameMessage(start, n - start + 1, &framed);
            if (framed.isEmpty()) framed = QStringLiteral("-");
            const std::size_t at = consumed + static_cast<std::size_t>(start - 1);
            const std::size_t left = arrived - at;
            const std::size_t need = expectedLength(input[at]);
            if (result < 0 || static_cast<std::size_t>(result) > left) fail("consumed more than is there", at);
            if (result == 0) {
                // Only an incomplete message may wait.
                if (need == 0) {
                    for (std::size_t k = at + 1; k < arrived; ++k)
                        if (input[k] == 0xF7) fail("a complete system exclusive was not consumed", at);
                } else if (need <= left) {
                    fail("a complete message was not framed", at);
                }
                if (framed != QLatin1String("-")) fail("an incomplete message made a string", at);
            } else if (need == 0) {
                std::size_t end = at + 1;
                while (end < arrived && input[end] != 0xF7) ++end;
                if (end == arrived || static_cast<std::size_t>(result) != end - at + 1)
                    fail("a system exclusive was not consumed up to its first F7", at);
                if (framed != QLatin1String("-")) fail("a system exclusive made a string", at);
            } else if (need == 1) {
                if (result != 1) fail("a stray byte was not skipped alone", at);
                if (framed != QLatin1String("-")) fail("a stray byte made a string", at);
            } else {
                if (static_cast<std::size_t>(result) != need) fail("a message has the wrong length", at);
                const std::vector<std::uint8_t> bytes = reencode(framed);
                if (bytes.size() != need || std::memcmp(bytes.data(), input + at, need) != 0)
                    fail("the MIDI string is not the message's bytes", at);
            }
            start += result;
            n = CM_MIDIEventsNumber(0);
        }
        if (start > 1) CM_FlushRequest(0, start);
        consumed += static_cast<std::size_t>(start - 1);
    }
    return 0;
}

// Packet lists, and the JACK process thread that fills them from each input
// port's events and hands them to the port's read procedure.
#include "coremidi_internal.h" // beside this file: private to tv_coremidi

#include <jack/midiport.h>

#include <algorithm>
#include <cstring>

MIDIPacket* MIDIPacketListInit(MIDIPacketList* list)
{
    list->numPackets = 0;
    return list->packet;
}

MIDIPacket* MIDIPacketListAdd(MIDIPacketList* list, std::size_t listSize, MIDIPacket* cur, MIDITimeStamp time,
                              std::size_t nData, const UInt8* data)
{
    constexpr std::size_t header = sizeof(MIDITimeStamp) + sizeof(std::uint16_t);
    auto* base = reinterpret_cast<UInt8*>(list);
    auto* at = reinterpret_cast<UInt8*>(cur);
    // The length field has 16 bits, and a packet may not overlap the 4-byte count at the start.
    if (nData > 0xFFFF || at < base + sizeof(std::uint32_t)) return nullptr;
    // Nothing is written unless the whole packet fits. A 3-byte message right after the count
    // needs 4 + 10 + 3 = 17 bytes.
    if (static_cast<std::size_t>(at - base) + header + nData > listSize) return nullptr;
    const auto length = static_cast<std::uint16_t>(nData);
    std::memcpy(at, &time, sizeof time);
    std::memcpy(at + sizeof time, &length, sizeof length);
    if (nData) std::memcpy(at + header, data, nData);
    std::uint32_t count = 0;
    std::memcpy(&count, base, sizeof count);
    ++count;
    std::memcpy(base, &count, sizeof count);
    return reinterpret_cast<MIDIPacket*>(at);
}

namespace coremidi::detail {

namespace {

// Writes the count into the four bytes process() reserved at the front. The list lies in the
// input's scratch buffer, which is filled again later, so a read procedure must copy what it wants
// to keep.
void deliver(Input& in, UInt8* list, std::uint32_t packets)
{
    if (!packets) return;
    std::memcpy(list, &packets, sizeof packets);
    in.proc(reinterpret_cast<const MIDIPacketList*>(list), in.readRefCon, in.connRefCon.load(std::memory_order_relaxed));
}

} // namespace

int process(jack_nframes_t nframes, void* arg)
{
    auto* c = static_cast<Client*>(arg);
    // Inputs are filled before the count covers them; the acquire load makes those fields visible
    // here.
    const int n = c->inputCount.load(std::memory_order_acquire);
    if (!n) return 0;
    const jack_nframes_t cycleStart = jack_last_frame_time(c->rt);
    constexpr std::size_t header = sizeof(MIDITimeStamp) + sizeof(std::uint16_t);
    for (int i = 0; i < n; ++i) {
        Input& in = c->inputs[i];
        void* buffer = jack_port_get_buffer(in.port, nframes);
        const std::uint32_t events = buffer ? jack_midi_get_event_count(buffer) : 0;
        if (!events) continue;
        UInt8* list = in.scratch.get();
        std::size_t used = sizeof(std::uint32_t);
        std::uint32_t packets = 0;
        for (std::uint32_t e = 0; e < events; ++e) {
            jack_midi_event_t ev;
            if (jack_midi_event_get(&ev, buffer, e) != 0) continue;
            // An event's time is a frame offset within the cycle, so the cycle's start is added
            // before converting to microseconds.
            const MIDITimeStamp stamp = static_cast<MIDITimeStamp>(jack_frames_to_time(c->rt, cycleStart + ev.time));
            std::size_t done = 0;
            while (done < ev.size) {
                // Without room for a header and one data byte, the list so far is delivered and a
                // new one begun, so one cycle can cause several calls.
                if (used + header + 1 > kScratchBytes) {
                    deliver(in, list, packets);
                    used = sizeof(std::uint32_t);
                    packets = 0;
                }
                // An event too large for the list is split into packets with the same stamp.
                // Starting in an empty list, 70000 bytes become 65522 (65536 - 4 - 10) and then
                // 4478.
                const std::size_t room = std::min<std::size_t>(kScratchBytes - used - header, 0xFFFF);
                const std::size_t len = std::min(ev.size - done, room);
                const auto len16 = static_cast<std::uint16_t>(len);
                std::memcpy(list + used, &stamp, sizeof stamp);
                std::memcpy(list + used + sizeof stamp, &len16, sizeof len16);
                std::memcpy(list + used + header, ev.buffer + done, len);
                used += header + len;
                done += len;
                ++packets;
            }
        }
        deliver(in, list, packets);
    }
    return 0;
}

// Only sets an atomic flag, as this runs on a JACK thread; deliverPropertyChange() checks it
// before calling the server.
void onShutdown(void* arg) { static_cast<Client*>(arg)->alive.store(false); }

} // namespace coremidi::detail

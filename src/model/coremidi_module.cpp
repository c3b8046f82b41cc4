// CoreMIDImodule_2_1: CoreMIDI wrappers, string conversion and the input
// queues with their read callback.
#include "model/coremidi_module.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace CoreMIDImodule_2_1 {

// Each queue is a ring: front and back count upward without being reduced to the capacity, and
// only the index into bytes is masked. The unsigned difference back - front is therefore the
// number of bytes held, also after the counters wrap around.
std::array<InputQueue, kQueues> MIDIEvent;
// A two-sided handshake: CM_FlushRequest sets the flag, and the side that drops the bytes clears
// it. While it is set, MaxIndex belongs to the dropping side.
std::array<std::atomic<bool>, kQueues> FlushRequest{};
std::array<std::atomic<std::int32_t>, kQueues> MaxIndex{};
std::atomic<bool> Busy{false};
// Runs parallel to the bytes of queue 0 and uses the same masked index, so a byte and its stamp
// share one slot.
std::array<std::atomic<std::uint64_t>, kQueueCapacity> MIDITimeStamp0{};
QList<QByteArray> MIDINotification{QByteArray()};
bool MIDINotificationFlushRequest = false;
int MIDINotificationMaxIndex = 0;
bool MIDISysexSendRequestFlushRequest = false;

namespace {

// Masking replaces a modulo, which works only for a power of two; it also keeps slots in step when
// the 32-bit counters wrap.
constexpr std::uint32_t kMask = kQueueCapacity - 1;
static_assert((kQueueCapacity & kMask) == 0, "the capacity is a power of two");

// Only one read callback fills the queues at a time. The console has one
// client, whose callbacks all run on one thread; a second client's thread
// would wait here for a few instructions, never for the poll.
std::atomic_flag writing = ATOMIC_FLAG_INIT;

bool validQueue(int q) { return q >= 0 && q < kQueues; }

// Carries a small number in the pointer CoreMIDI hands back to the callbacks; it is never
// dereferenced.
void *asRefCon(int value) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(value)); }

// Callback side: drop n bytes from the front (never more than are there).
void dropFront(int q, std::int32_t n)
{
    InputQueue& queue = MIDIEvent[q];
    const std::uint32_t front = queue.front.load(std::memory_order_relaxed);
    const std::uint32_t count = queue.back.load(std::memory_order_relaxed) - front;
    // A request for 5 bytes with 3 held drops 3, so front cannot overtake back. Zero or negative
    // requests drop nothing; without that test a negative n would turn into a huge unsigned count.
    const std::uint32_t drop = n <= 0 ? 0 : std::min<std::uint32_t>(static_cast<std::uint32_t>(n), count);
    queue.front.store(front + drop, std::memory_order_release);
}

// Callback side: append a packet's bytes, as many as fit.
void append(int q, const std::uint8_t* data, std::uint16_t length, std::uint64_t stamp)
{
    InputQueue& queue = MIDIEvent[q];
    const std::uint32_t front = queue.front.load(std::memory_order_relaxed);
    std::uint32_t back = queue.back.load(std::memory_order_relaxed);
    for (std::uint16_t k = 0; k < length; ++k) {
        // The rest of the packet is lost here, which can leave the start of a message without its
        // end. Bytes already queued are not overwritten.
        if (back - front >= static_cast<std::uint32_t>(kQueueCapacity)) break; // full
        queue.bytes[back & kMask].store(data[k], std::memory_order_relaxed);
        if (q == 0) MIDITimeStamp0[back & kMask].store(stamp, std::memory_order_relaxed);
        ++back;
    }
    queue.back.store(back, std::memory_order_release); // the bytes are visible from here on
}

// The text encoding a console text is handed over in: UTF-8, unless the text
// cannot be a C string at all.
CFStringEncoding encodingOf(const QString& text)
{
    // A NUL would cut the C string short, and a surrogate without its partner has no UTF-8 form.
    // Both give the invalid encoding id, so the text is not handed over silently changed.
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = p[i];
        if (c.isNull()) return kCFStringEncodingInvalidId;
        if (c.isHighSurrogate()) {
            if (i + 1 >= n || !p[i + 1].isLowSurrogate()) return kCFStringEncodingInvalidId;
            ++i;
        } else if (c.isLowSurrogate()) {
            return kCFStringEncodingInvalidId;
        }
    }
    return kCFStringEncodingUTF8;
}

// Removes notification entries 1..n (0 is the placeholder), releasing the
// property-name strings that the copies own.
void dropNotifications(qsizetype n)
{
    constexpr qsizetype nameAt = offsetof(MIDIObjectPropertyChangeNotification, propertyName);
    for (qsizetype k = 0; k < n && MIDINotification.size() > 1; ++k) {
        // Entry 1 is taken each time because the list closes up after every removal. The size test
        // keeps the placeholder at 0 even when n is too large.
        const QByteArray& entry = MIDINotification.at(1);
        ::MIDINotification head{};
        if (entry.size() >= static_cast<qsizetype>(sizeof head)) std::memcpy(&head, entry.constData(), sizeof head);
        // This test must match the one in CM_MIDINotifyProc: only entries that pass there had
        // their pointer replaced by a string the list owns. Releasing the pointer of another entry
        // would free something that is not ours.
        if (head.messageID == kMIDIMsgPropertyChanged &&
            head.messageSize == sizeof(MIDIObjectPropertyChangeNotification)) {
            CFStringRef name = nullptr;
            std::memcpy(&name, entry.constData() + nameAt, sizeof name);
            CM_CFRelease(name);
        }
        MIDINotification.removeAt(1);
    }
}

// The notification list is released when the program ends, with the
// property-name strings its copies own. Defined after the list, so it runs
// before the list itself goes.
struct ReleaseNotificationsAtEnd {
    ~ReleaseNotificationsAtEnd() { dropNotifications(MIDINotification.size() - 1); }
} releaseNotificationsAtEnd;

} // namespace

// ---------------------------------------------------------------- strings

CFStringRef CM_GetCFStringRef(const QString& text)
{
    // The result follows the Core Foundation create rule: the caller owns it and releases it, here
    // through CM_CFRelease. Several wrappers below report a null result as kBadText.
    const QByteArray bytes = text.toUtf8();
    return CFStringCreateWithCString(kCFAllocatorDefault, bytes.constData(), encodingOf(text));
}

QString CM_ConvertCFString(CFStringRef s)
{
    if (!s) return QString();
    const CFIndex length = CFStringGetLength(s);
    const CFIndex maximum = CFStringGetMaximumSizeForEncoding(length, kCFStringEncodingUTF8);
    // One byte more than the maximum leaves room for the terminator, and zero filling gives the
    // unused tail a known content.
    std::vector<char> buffer(static_cast<std::size_t>(maximum) + 1, '\0');
    if (!CFStringGetCString(s, buffer.data(), maximum + 1, kCFStringEncodingUTF8)) return QString();
    // The whole buffer is decoded, so zero bytes after the text become NUL characters;
    // left(length) cuts them off. Both lengths count UTF-16 units, so a one-character text in a
    // longer buffer comes back as one character.
    return QString::fromUtf8(buffer.data(), maximum).left(length);
}

void CM_CFRelease(CFTypeRef ref)
{
    // CFRelease must not be given null, so the test lets callers release whatever they hold,
    // including the result of a failed conversion.
    if (ref) CFRelease(ref);
}

// ---------------------------------------------------------------- CoreMIDI wrappers

int CM_MIDIRestart() { return MIDIRestart(); }

int CM_MIDIClientCreate(const QString& name, int refCon, int& client)
{
    // Requests left over from before this client are withdrawn, so its first delivery does not
    // lose bytes to an old flush.
    for (auto& f : FlushRequest) f.store(false, std::memory_order_release);
    MIDINotificationFlushRequest = false;
    MIDISysexSendRequestFlushRequest = false;
    CFStringRef cfName = CM_GetCFStringRef(name);
    if (!cfName) return kBadText;
    MIDIClientRef ref = 0;
    // A refCon of 0 means that no notifications are wanted: no callback is registered, and
    // MIDINotification gets nothing from this client.
    const OSStatus status = refCon != 0 ? MIDIClientCreate(cfName, CM_MIDINotifyProc, asRefCon(refCon), &ref)
                                        : MIDIClientCreate(cfName, nullptr, nullptr, &ref);
    client = static_cast<int>(ref);
    CM_CFRelease(cfName);
    return status;
}

int CM_MIDIInputPortCreate(int client, const QString& name, int queue, int& port)
{
    if (!validQueue(queue)) return kBadInputPortQueue;
    CFStringRef cfName = CM_GetCFStringRef(name);
    MIDIPortRef ref = 0;
    // The queue number travels in the read refCon with 16 added as a mark for "input port": queue
    // 0 becomes 0x10. CM_MIDIReadProc takes the mark from bits 0x30 and the queue from the low
    // four bits.
    const OSStatus status = MIDIInputPortCreate(static_cast<MIDIClientRef>(client), cfName, CM_MIDIReadProc,
                                                asRefCon(queue + 16), &ref);
    port = static_cast<int>(ref);
    CM_CFRelease(cfName);
    return status;
}

int CM_MIDIOutputPortCreate(int client, const QString& name, int& port)
{
    CFStringRef cfName = CM_GetCFStringRef(name);
    if (!cfName) return kBadText;
    MIDIPortRef ref = 0;
    const OSStatus status = MIDIOutputPortCreate(static_cast<MIDIClientRef>(client), cfName, &ref);
    port = static_cast<int>(ref);
    CM_CFRelease(cfName);
    return status;
}

int CM_MIDIDestinationCreate(int client, const QString& name, int queue, int& endpoint)
{
    if (!validQueue(queue)) return kBadDestinationQueue;
    CFStringRef cfName = CM_GetCFStringRef(name);
    MIDIEndpointRef ref = 0;
    // The mark here is 32, so queue 0 becomes 0x20; the read callback decodes it as it does an
    // input port's.
    const OSStatus status = MIDIDestinationCreate(static_cast<MIDIClientRef>(client), cfName, CM_MIDIReadProc,
                                                  asRefCon(queue + 32), &ref);
    endpoint = static_cast<int>(ref);
    CM_CFRelease(cfName);
    return status;
}

int CM_MIDIPortConnectSource(int port, int source, int connRefCon)
{
    // The connection's number selects the queue only for a port whose read refCon carries no mark.
    // Ports from CM_MIDIInputPortCreate are marked, and their own queue number wins.
    if (!validQueue(connRefCon)) return kBadConnectionQueue;
    return MIDIPortConnectSource(static_cast<MIDIPortRef>(port), static_cast<MIDIEndpointRef>(source),
                                 asRefCon(connRefCon));
}

int CM_MIDIClientDispose(int client) { return MIDIClientDispose(static_cast<MIDIClientRef>(client)); }

// Client 0 stands for no client and is never reported as lost.
bool CM_MIDIClientLost(int client) { return client != 0 && coremidi::ServerLost(static_cast<MIDIClientRef>(client)); }

int CM_MIDIGetNumberOfSources() { return static_cast<int>(MIDIGetNumberOfSources()); }
int CM_MIDIGetSource(int index)
{
    // ItemCount is unsigned, so a negative index would become a huge one; it is answered with 0,
    // no endpoint.
    return index < 0 ? 0 : static_cast<int>(MIDIGetSource(static_cast<ItemCount>(index)));
}
int CM_MIDIGetNumberOfDestinations() { return static_cast<int>(MIDIGetNumberOfDestinations()); }
int CM_MIDIGetDestination(int index)
{
    return index < 0 ? 0 : static_cast<int>(MIDIGetDestination(static_cast<ItemCount>(index)));
}

int CM_MIDIEndpointGetEntity(int endpoint, int& entity)
{
    MIDIEntityRef ref = 0;
    const OSStatus status = MIDIEndpointGetEntity(static_cast<MIDIEndpointRef>(endpoint), &ref);
    entity = static_cast<int>(ref);
    return status;
}

int CM_MIDIEntityGetDevice(int entity, int& device)
{
    MIDIDeviceRef ref = 0;
    const OSStatus status = MIDIEntityGetDevice(static_cast<MIDIEntityRef>(entity), &ref);
    device = static_cast<int>(ref);
    return status;
}

int CM_MIDIObjectFindByUniqueID(int uniqueID, int& object, int& objectType)
{
    // The starting values give both output parameters a defined content if the lookup leaves them
    // untouched.
    MIDIObjectRef ref = 0;
    MIDIObjectType type = kMIDIObjectType_Other;
    const OSStatus status = MIDIObjectFindByUniqueID(uniqueID, &ref, &type);
    object = static_cast<int>(ref);
    objectType = static_cast<int>(type);
    return status;
}

int CM_MIDIObjectGetStringProperty(int object, const QString& name, QString& value)
{
    CFStringRef cfName = CM_GetCFStringRef(name);
    CFStringRef result = nullptr;
    const OSStatus status = MIDIObjectGetStringProperty(static_cast<MIDIObjectRef>(object), cfName, &result);
    CM_CFRelease(cfName);
    // On failure value is emptied, so a caller cannot mistake an earlier text for the property.
    value = status == 0 ? CM_ConvertCFString(result) : QString();
    CM_CFRelease(result); // the property read hands us its own reference
    return status;
}

int CM_MIDIObjectGetDataProperty(int object, const QString& name, CFDataRef& data)
{
    CFStringRef cfName = CM_GetCFStringRef(name);
    // Cleared before the call, so a failed read leaves null, which CM_GetListOfDevicesWithUniqueID
    // answers with kNoData.
    data = nullptr;
    const OSStatus status = MIDIObjectGetDataProperty(static_cast<MIDIObjectRef>(object), cfName, &data);
    CM_CFRelease(cfName);
    return status;
}

int CM_MIDIObjectSetIntegerProperty(int object, const QString& name, int value)
{
    CFStringRef cfName = CM_GetCFStringRef(name);
    if (!cfName) return kBadText;
    const OSStatus status = MIDIObjectSetIntegerProperty(static_cast<MIDIObjectRef>(object), cfName, value);
    CM_CFRelease(cfName);
    return status;
}

int CM_MIDIObjectSetStringProperty(int object, const QString& name, const QString& value)
{
    CFStringRef cfName = CM_GetCFStringRef(name);
    CFStringRef cfValue = CM_GetCFStringRef(value);
    // Stays kBadText unless both texts convert; the property is then not touched, and the string
    // that did convert is still released below.
    OSStatus status = kBadText;
    if (cfName && cfValue) status = MIDIObjectSetStringProperty(static_cast<MIDIObjectRef>(object), cfName, cfValue);
    CM_CFRelease(cfName);
    CM_CFRelease(cfValue);
    return status;
}

int CM_GetListOfDevicesWithUniqueID(CFDataRef data, QList<int>& ids)
{
    if (!data) return kNoData;
    // Four bytes make one ID and an incomplete tail is ignored: 10 bytes give 2 IDs. The IDs are
    // appended, so what the list held before stays.
    const CFIndex count = CFDataGetLength(data) / 4;
    if (count < 1) return kShortUniqueIDs;
    for (CFIndex i = 0; i < count; ++i) {
        UInt8 b[4] = {0, 0, 0, 0};
        CFDataGetBytes(data, CFRangeMake(i * 4, 4), b);
        // The bytes are stored highest first and assembled by shifts, whatever the processor's own
        // order. 00 00 01 02 gives 258, and FF FF FF FE gives -2 after the cast to signed.
        const std::uint32_t u = (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
                                (std::uint32_t{b[2]} << 8) | std::uint32_t{b[3]};
        ids.append(static_cast<std::int32_t>(u));
    }
    return 0;
}

// ---------------------------------------------------------------- queue accessors

int CM_MIDIEventsNumber(int q)
{
    if (!validQueue(q)) return 0;
    const InputQueue& queue = MIDIEvent[q];
    // front is read before back on purpose: back is never behind an earlier front, so the
    // difference cannot wrap below zero if bytes arrive or are dropped between the two reads.
    const std::uint32_t front = queue.front.load(std::memory_order_acquire);
    const std::uint32_t back = queue.back.load(std::memory_order_acquire);
    return static_cast<int>(back - front);
}

int CM_MIDIEvent(int q, int n)
{
    if (!validQueue(q)) return 0;
    const InputQueue& queue = MIDIEvent[q];
    const std::uint32_t front = queue.front.load(std::memory_order_acquire);
    const std::uint32_t back = queue.back.load(std::memory_order_acquire);
    // Positions count from 1, the oldest byte held. Outside the held range the answer is 0, which
    // is also a possible data byte, so callers compare with CM_MIDIEventsNumber first.
    if (n < 1 || static_cast<std::uint32_t>(n) > back - front) return 0;
    return queue.bytes[(front + static_cast<std::uint32_t>(n) - 1) & kMask].load(std::memory_order_relaxed);
}

// An invalid queue counts as not completed, so a reader that waits for completion does not start
// on it.
bool CM_FlushCompleted(int q) { return validQueue(q) && !FlushRequest[q].load(std::memory_order_acquire); }

void CM_FlushRequest(int q, int n)
{
    // A request made while one is pending is ignored; changing MaxIndex now could alter the count
    // while the other side is using it.
    if (!validQueue(q) || FlushRequest[q].load(std::memory_order_acquire)) return;
    // n is the position of the first byte to keep: n = 4 drops the three bytes before it, and n =
    // 1 drops none.
    MaxIndex[q].store(n - 1, std::memory_order_relaxed);
    FlushRequest[q].store(true, std::memory_order_release); // MaxIndex is visible no later than the flag
}

void CM_CompletePendingFlushes()
{
    // Does the flush step of CM_MIDIReadProc without a delivery, for bytes that would otherwise
    // wait for the next one. It moves front without taking the writing flag, so it must not run
    // while a read callback can.
    for (int q = 0; q < kQueues; ++q) {
        if (!FlushRequest[q].load(std::memory_order_acquire)) continue;
        dropFront(q, MaxIndex[q].load(std::memory_order_relaxed));
        FlushRequest[q].store(false, std::memory_order_release);
    }
}

std::uint64_t CM_MIDITimeStamp0(int n)
{
    // Same positions and same range rule as CM_MIDIEvent. The bytes of one packet all carry that
    // packet's stamp.
    const InputQueue& queue = MIDIEvent[0];
    const std::uint32_t front = queue.front.load(std::memory_order_acquire);
    const std::uint32_t back = queue.back.load(std::memory_order_acquire);
    if (n < 1 || static_cast<std::uint32_t>(n) > back - front) return 0;
    return MIDITimeStamp0[(front + static_cast<std::uint32_t>(n) - 1) & kMask].load(std::memory_order_relaxed);
}

void resetState()
{
    // Rewinds the counters with plain stores and without the writing flag, so no read callback may
    // be active during the reset.
    for (auto& queue : MIDIEvent) {
        for (auto& b : queue.bytes) b.store(0, std::memory_order_relaxed);
        queue.front.store(0, std::memory_order_relaxed);
        queue.back.store(0, std::memory_order_release);
    }
    for (auto& stamp : MIDITimeStamp0) stamp.store(0, std::memory_order_relaxed);
    for (auto& m : MaxIndex) m.store(0, std::memory_order_relaxed);
    for (auto& f : FlushRequest) f.store(false, std::memory_order_release);
    Busy.store(false);
    // Must come before the list is replaced: the entries hold raw string references, which the
    // byte arrays do not release by themselves.
    dropNotifications(MIDINotification.size() - 1);
    MIDINotification = {QByteArray()};
    MIDINotificationFlushRequest = false;
    MIDINotificationMaxIndex = 0;
    MIDISysexSendRequestFlushRequest = false;
}

// ---------------------------------------------------------------- callbacks

void CM_MIDIReadProc(const MIDIPacketList* list, void* readRefCon, void* srcConnRefCon)
{
    // Spins until the other callback clears the flag; acquiring it makes that callback's queue
    // changes visible here.
    while (writing.test_and_set(std::memory_order_acquire)) {
    }
    // Tells the poll to skip its turn while the queues are being changed.
    Busy.store(true);

    // Pending flushes first, so they never drop bytes of this delivery.
    for (int q = 0; q < kQueues; ++q) {
        if (!FlushRequest[q].load(std::memory_order_acquire)) continue;
        dropFront(q, MaxIndex[q].load(std::memory_order_relaxed));
        FlushRequest[q].store(false, std::memory_order_release);
    }

    const auto r = reinterpret_cast<std::intptr_t>(readRefCon);
    std::intptr_t q = 0;
    // With 0x10 or 0x20 set the low four bits are the queue: 0x10 and 0x20 both mean queue 0.
    // Without a mark the connection's number is taken, and with both bits set queue 0.
    switch (r & 0x30) {
    case 0x00: q = reinterpret_cast<std::intptr_t>(srcConnRefCon); break;
    case 0x10:
    case 0x20: q = r & 0x0F; break;
    default: q = 0; break;
    }

    // A null list or a queue out of range discards the delivery, but the flushes above have been
    // carried out all the same.
    if (list && q >= 0 && q < kQueues) {
        const std::uint32_t packets = list->numPackets;
        const MIDIPacket* packet = list->packet;
        for (std::uint32_t i = 0; i < packets; ++i) {
            append(static_cast<int>(q), packet->data, packet->length, packet->timeStamp);
            // Packets vary in length, so the next one is found through MIDIPacketNext and not by
            // array indexing.
            packet = MIDIPacketNext(packet);
        }
    }

    // Busy is cleared before the flag is released. In the other order a waiting callback could set
    // Busy and have it cleared under it by this one.
    Busy.store(false);
    writing.clear(std::memory_order_release);
}

void CM_MIDINotifyProc(const ::MIDINotification* message, void* refCon)
{
    if (!message) return;
    // A requested flush is carried out before the new entry is appended, so it removes only
    // entries that were there already.
    if (MIDINotificationFlushRequest) {
        dropNotifications(MIDINotificationMaxIndex);
        MIDINotificationFlushRequest = false;
    }
    const std::uint32_t size = message->messageSize;
    // The size is the message's own claim and sets how much is copied: less than the header could
    // not be read back, and anything over 4096 bytes is ignored.
    if (size < sizeof(::MIDINotification) || size > 4096) return;
    QByteArray copy(reinterpret_cast<const char*>(message), static_cast<qsizetype>(size));
    const auto tag = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(refCon));
    // The client's refCon follows the message as four extra bytes, so it starts at offset
    // messageSize and the entry is four bytes longer than the message.
    copy.append(reinterpret_cast<const char*>(&tag), sizeof tag);
    // The exact size proves that the propertyName field lies inside the copy.
    if (message->messageID == kMIDIMsgPropertyChanged && size == sizeof(MIDIObjectPropertyChangeNotification)) {
        // The copy keeps a string of its own: the original lives only during the call.
        CFStringRef original = nullptr;
        // Pointers are moved with memcpy because a byte array's contents need not be aligned for
        // them.
        std::memcpy(&original, copy.constData() + offsetof(MIDIObjectPropertyChangeNotification, propertyName),
                    sizeof original);
        CFStringRef own = CM_GetCFStringRef(CM_ConvertCFString(original));
        // The list now owns this string, and dropNotifications releases it; null is stored if none
        // could be made, which CM_CFRelease accepts.
        std::memcpy(copy.data() + offsetof(MIDIObjectPropertyChangeNotification, propertyName), &own, sizeof own);
    }
    MIDINotification.append(copy);
    // The placeholder does not count toward the limit. One entry too many removes the oldest, so
    // the newest notifications survive.
    if (MIDINotification.size() - 1 > kMaxNotifications) dropNotifications(MIDINotification.size() - 1 - kMaxNotifications);
}

} // namespace CoreMIDImodule_2_1

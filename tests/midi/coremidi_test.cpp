// The CoreMIDI binding: its input queues and read callback, its status codes
// and conversions, the JACK layer under it, and MIDI set-up.
#include "console/win_main.h"
#include "console_fixture.h"
#include "jack_fixture.h"
#include "model/coremidi_module.h"
#include "midi/midi.h"
#include "showdata/module1_routines.h"
#include "wait.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace CoreMIDImodule_2_1;

namespace {

struct Packet {
    std::uint64_t stamp;
    std::vector<std::uint8_t> bytes;
};

// Builds a packet list in memory exactly as large as its contents. The buffer goes back by value,
// so the caller has to keep the vector alive for as long as it uses a list pointer into it.
std::vector<std::uint8_t> packetList(const std::vector<Packet>& packets)
{
    // Four bytes hold the packet count. Each packet then takes 8 bytes of time stamp, 2 of length
    // and its data, so one packet of three bytes needs 4 + 10 + 3 = 17.
    std::size_t size = 4;
    for (const auto& p : packets) size += 10 + p.bytes.size();
    std::vector<std::uint8_t> buffer(size);
    auto* list = reinterpret_cast<MIDIPacketList*>(buffer.data());
    MIDIPacket* cur = MIDIPacketListInit(list);
    for (const auto& p : packets) {
        // Add is given the whole buffer size and answers null when a packet does not fit, so a
        // size formula that counts too little shows up in the expectation below.
        cur = MIDIPacketListAdd(list, buffer.size(), cur, p.stamp, p.bytes.size(), p.bytes.data());
        EXPECT_NE(cur, nullptr);
        cur = MIDIPacketNext(cur);
    }
    return buffer;
}

// Reference constants are small integers carried in a pointer-sized argument. They are never
// addresses to follow.
void *ref(std::intptr_t v) { return reinterpret_cast<void*>(v); }

// One run of the read callback, as CoreMIDI would make it.
void deliver(const std::vector<Packet>& packets, std::intptr_t readRefCon = 16, std::intptr_t connRefCon = 0)
{
    // The local buffer outlives the callback, which runs synchronously on the calling thread. The
    // default constant 16 selects queue 0, so cases that name no constant work on that queue.
    const auto buffer = packetList(packets);
    CM_MIDIReadProc(reinterpret_cast<const MIDIPacketList*>(buffer.data()), ref(readRefCon), ref(connRefCon));
}

// Copies a queue through the public accessors. Positions count from 1 up to and including the
// event number, and nothing is removed by reading.
std::vector<int> queue(int q)
{
    std::vector<int> out;
    for (int n = 1; n <= CM_MIDIEventsNumber(q); ++n) out.push_back(CM_MIDIEvent(q, n));
    return out;
}

// Gives the byte counts of the kQueues queues by queue number, so that a case can see a byte
// landing in the wrong queue as well as one missing from the right queue.
std::vector<int> counts()
{
    std::vector<int> out;
    for (int q = 0; q < kQueues; ++q) out.push_back(CM_MIDIEventsNumber(q));
    return out;
}

// The caller owns the returned data object and has to release it.
CFDataRef data(const std::vector<std::uint8_t>& bytes)
{
    return CFDataCreate(kCFAllocatorDefault, bytes.data(), static_cast<CFIndex>(bytes.size()));
}

bool contains(const QList<int>& list, int v) { return list.contains(v); }
// Searches an endpoint list, whose indexes start at 0, unlike the queue positions. Count and
// getter are passed as a pair, so that sources and destinations share the search; they must belong
// to the same list.
bool containsRef(int (*count)(), int (*get)(int), int v)
{
    const int n = count();
    for (int i = 0; i < n; ++i)
        if (get(i) == v) return true;
    return false;
}

} // namespace

// ------------------------------------------------------------------ binding, no MIDI system

// Every case starts with the binding as the program starts it: empty queues,
// no flush pending, no notification kept.
class CoreMidiBinding : public ::testing::Test {
protected:
    // The queues, flags and notification list are globals of the process, so they are reset on
    // both sides of a case: a case neither inherits bytes nor leaves any to another fixture.
    void SetUp() override { resetMidiState(); }
    void TearDown() override { resetMidiState(); }
};
using CoreMidiQueues = CoreMidiBinding;

// The rows pin down the selection rule. Read constants 16 to 31 give queues 0 to 15, as do 32 to
// 47, and the connection constant is then ignored. The rows from 48 up give queue 0. Below 16 the
// connection constant is the queue number itself: read 5 with connection 9 gives queue 9, while 20
// or -1 gives none.
TEST_F(CoreMidiBinding, ReadCallbackChoosesTheQueueFromItsReferenceConstants)
{
    struct Case {
        std::intptr_t readRefCon, connRefCon;
        int queue; // -1: stored nowhere
    } cases[] = {
        {16, 0, 0},  {16 + 5, 7, 5}, {31, 0, 15}, {32, 9, 0}, {33, 0, 1}, {47, 0, 15},
        {48, 0, 0},  {48 + 9, 3, 0}, {0, 4, 4},   {5, 9, 9},  {15, 0, 0}, {0, 20, -1},
        {0, -1, -1}, {64 + 16, 0, 0},
    };
    for (const Case& c : cases) {
        // The queues are not emptied between rows, so each delivery is judged against the counts
        // just before it. By the last row queue 0 already holds several bytes.
        const auto before = counts();
        deliver({{1, {0x42}}}, c.readRefCon, c.connRefCon);
        auto expected = before;
        // For -1 the expectation stays equal to the earlier counts, so a dropped delivery must
        // leave every queue as it was.
        if (c.queue >= 0) ++expected[c.queue];
        EXPECT_EQ(counts(), expected) << "read " << c.readRefCon << " conn " << c.connRefCon;
        // The busy flag has to be down again after a dropped list too, because a reader that waits
        // for it would otherwise wait forever.
        EXPECT_FALSE(Busy.load());
    }
}

TEST_F(CoreMidiBinding, DroppedPacketListStillCarriesOutPendingFlushes)
{
    // Constant 35 is 32 + 3 and so fills queue 3.
    deliver({{1, {1, 2, 3}}}, 32 + 3);
    // The second argument is the first position still wanted, not a number of bytes: 3 drops
    // positions 1 and 2 and leaves the byte 3.
    CM_FlushRequest(3, 3); // drop two
    // The read constant 0 passes the choice to the connection constant, and 20 lies outside 0 to
    // 15. The flush pending on queue 3 must still be carried out, although this delivery has
    // nothing to do with that queue.
    deliver({{2, {9}}}, 0, 20); // no such queue: nothing is stored
    EXPECT_TRUE(CM_FlushCompleted(3));
    EXPECT_EQ(queue(3), (std::vector<int>{3}));
    EXPECT_FALSE(Busy.load());
}

TEST_F(CoreMidiBinding, PacketWalkAppendsEveryByteWithItsPacketsTimeStamp)
{
    // The packet stamped 1500 has no data. The walk must step over it without storing a byte or a
    // stamp, and still find the two packets behind it.
    deliver({{1000, {0x90, 0x3C, 0x7F}}, {1500, {}}, {2000, {0x80, 0x3C, 0x00}}, {2500, {0xF8}}}, 16);
    EXPECT_EQ(queue(0), (std::vector<int>{0x90, 0x3C, 0x7F, 0x80, 0x3C, 0x00, 0xF8}));
    // One stamp per byte, not per packet: the three bytes of the first packet each answer 1000,
    // and position 7 belongs to the last packet.
    const std::uint64_t stamps[] = {1000, 1000, 1000, 2000, 2000, 2000, 2500};
    for (int n = 1; n <= 7; ++n) EXPECT_EQ(CM_MIDITimeStamp0(n), stamps[n - 1]) << "byte " << n;
    // Position 8 is one past the end and answers 0 instead of some older stamp.
    EXPECT_EQ(CM_MIDITimeStamp0(8), 0u);

    // A destination of queue 1 leaves queue 0 and its time stamps alone.
    deliver({{3000, {0xC0, 0x05}}}, 33);
    EXPECT_EQ(queue(1), (std::vector<int>{0xC0, 0x05}));
    EXPECT_EQ(CM_MIDIEventsNumber(0), 7);
}

TEST_F(CoreMidiBinding, FlushTakesEffectAtTheNextCallbackBeforeItsBytesAreAppended)
{
    deliver({{10, {1, 2, 3, 4, 5}}});
    // The poll asks with the position after the last byte it read, so 6 stands for five consumed
    // bytes and MaxIndex becomes 5.
    CM_FlushRequest(0, 6); // the poll consumed all five
    EXPECT_FALSE(CM_FlushCompleted(0));
    EXPECT_EQ(MaxIndex[0].load(), 5);
    EXPECT_EQ(CM_MIDIEventsNumber(0), 5) << "only the callback removes bytes";

    // Were this request taken, MaxIndex would fall to 1 and four bytes already consumed would be
    // read a second time.
    CM_FlushRequest(0, 2); // a second request while one is pending changes nothing
    EXPECT_EQ(MaxIndex[0].load(), 5);

    // The five old bytes go and three new ones stay, so position 1 now holds the byte 6 with stamp
    // 20. Had the bytes moved without their stamps, position 1 would still answer 10.
    deliver({{20, {6, 7, 8}}});
    EXPECT_TRUE(CM_FlushCompleted(0));
    EXPECT_EQ(queue(0), (std::vector<int>{6, 7, 8}));
    EXPECT_EQ(CM_MIDITimeStamp0(1), 20u) << "the time stamps follow the flush";

    // Position 1 means that 1 - 1 = 0 bytes were read. The request still counts as pending until a
    // callback has run, which the empty list below provides.
    CM_FlushRequest(0, 1); // nothing consumed: drops nothing
    deliver({});
    EXPECT_TRUE(CM_FlushCompleted(0));
    EXPECT_EQ(queue(0), (std::vector<int>{6, 7, 8}));

    // The request asks for 99 bytes while three are stored. The removal is limited to the stored
    // bytes, and the 9 delivered next is kept.
    CM_FlushRequest(0, 100); // more than is there: the queue empties, no further
    deliver({{30, {9}}});
    EXPECT_EQ(queue(0), (std::vector<int>{9}));
}

TEST_F(CoreMidiBinding, AccessorsOutsideTheQueuesOrPositionsAnswerZero)
{
    deliver({{1, {0x90, 0x3C}}});
    // Queue numbers run from 0 to 15, so 16 and -1 are the nearest values outside on either side.
    EXPECT_EQ(CM_MIDIEventsNumber(16), 0);
    EXPECT_EQ(CM_MIDIEventsNumber(-1), 0);
    EXPECT_EQ(CM_MIDIEvent(16, 1), 0);
    EXPECT_EQ(CM_MIDIEvent(-1, 1), 0);
    // Positions start at 1, so 0 lies outside as much as 3 does in a queue of two bytes. A zero
    // answer therefore does not tell a missing byte from a stored 0; a reader has to go by the
    // event number.
    EXPECT_EQ(CM_MIDIEvent(0, 0), 0);
    EXPECT_EQ(CM_MIDIEvent(0, 3), 0);
    EXPECT_EQ(CM_MIDIEvent(0, 2), 0x3C);
    // Flush requests for queues that do not exist are ignored, and they must not turn into a
    // pending flush of queue 0 either.
    CM_FlushRequest(16, 2);
    CM_FlushRequest(-1, 2);
    EXPECT_TRUE(CM_FlushCompleted(0));
}

TEST_F(CoreMidiBinding, FullQueueKeepsItsOldestBytesAndTakesMoreAfterAFlush)
{
    // A packet holds its length in 16 bits, at most 65535, so the bytes come in two deliveries of
    // 60000 each rather than in one of 120000.
    std::vector<std::uint8_t> chunk(60000);
    int sent = 0;
    for (int k = 0; k < 2; ++k) {
        // The sequence runs on across both chunks, so the byte at position n has the value (n - 1)
        // % 251. A period of 251 also exposes a shift by 256 positions, which a period of 256
        // would hide.
        for (auto& b : chunk) b = static_cast<std::uint8_t>(sent++ % 251);
        deliver({{1, chunk}});
    }
    // The surplus of the second chunk is cut off at the end. The first and last positions below
    // show that the oldest bytes stayed and that the part which still fitted was stored.
    ASSERT_EQ(CM_MIDIEventsNumber(0), kQueueCapacity);
    EXPECT_EQ(CM_MIDIEvent(0, 1), 0);
    EXPECT_EQ(CM_MIDIEvent(0, kQueueCapacity), (kQueueCapacity - 1) % 251);

    CM_FlushRequest(0, 11); // ten consumed
    deliver({{2, {0xAA, 0xBB}}});
    // Ten bytes leave and two arrive: capacity - 10 + 2 = capacity - 8. The new first byte is the
    // eleventh of the sequence, with the value 10, and the last one is 0xBB.
    EXPECT_EQ(CM_MIDIEventsNumber(0), kQueueCapacity - 8);
    EXPECT_EQ(CM_MIDIEvent(0, 1), 10);
    EXPECT_EQ(CM_MIDIEvent(0, kQueueCapacity - 8), 0xBB);
}

TEST_F(CoreMidiBinding, BadArgumentsAreRefusedWithTheBindingsCodesBeforeCoreMidi)
{
    int out = 77;
    // With valid arguments these calls reach CoreMIDI, which refuses port 0 /
    // client 0 with codes of its own: the binding's codes show it checked first.
    EXPECT_EQ(CM_MIDIPortConnectSource(0, 0, 0), kMIDIInvalidPort);
    // Port 0 is just as invalid here as in the call above, yet the answer names the queue: the
    // queue number is checked before CoreMIDI sees the port.
    EXPECT_EQ(CM_MIDIPortConnectSource(0, 0, 16), kBadConnectionQueue);
    EXPECT_EQ(CM_MIDIPortConnectSource(0, 0, -1), kBadConnectionQueue);
    EXPECT_EQ(CM_MIDIInputPortCreate(0, QStringLiteral("p"), 0, out), kMIDIInvalidClient);
    EXPECT_EQ(CM_MIDIInputPortCreate(0, QStringLiteral("p"), -1, out), kBadInputPortQueue);
    EXPECT_EQ(CM_MIDIInputPortCreate(0, QStringLiteral("p"), 16, out), kBadInputPortQueue);
    EXPECT_EQ(CM_MIDIDestinationCreate(0, QStringLiteral("d"), 16, out), kBadDestinationQueue);
    EXPECT_EQ(CM_MIDIDestinationCreate(0, QStringLiteral("d"), -1, out), kBadDestinationQueue);
    EXPECT_EQ(out, 0) << "only the calls that reached CoreMIDI wrote the reference";

    // Half of a surrogate pair is not valid Unicode text and has no proper conversion. A zero
    // character inside a text would end it early wherever it is read as a zero-terminated string,
    // leaving just "a".
    const QString loneSurrogate = QString(QChar(0xD800)) + QStringLiteral("x");
    const QString withZero = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    EXPECT_EQ(CM_MIDIClientCreate(loneSurrogate, 0, out), kBadText);
    // Client 0 is invalid as well, but the text is looked at first. The same call with a good
    // name, just below, gets the answer about the client.
    EXPECT_EQ(CM_MIDIOutputPortCreate(0, withZero, out), kBadText);
    EXPECT_EQ(CM_MIDIOutputPortCreate(0, QStringLiteral("o"), out), kMIDIInvalidClient);
    EXPECT_EQ(CM_MIDIObjectSetIntegerProperty(0, withZero, 1), kBadText);
    EXPECT_EQ(CM_MIDIObjectSetStringProperty(0, QStringLiteral("model"), loneSurrogate), kBadText);
    EXPECT_EQ(CM_MIDIObjectSetStringProperty(0, QStringLiteral("model"), QStringLiteral("m")), kMIDIObjectNotFound);

    // The variable starts with a text so that the case can tell a cleared result from an untouched
    // one: a failed read must leave it empty.
    QString value = QStringLiteral("stale");
    EXPECT_NE(CM_MIDIObjectGetStringProperty(0, QStringLiteral("name"), value), 0);
    EXPECT_EQ(value, QString());
}

// The data is read as signed 32-bit numbers with the high byte first: 00 00 01 00 is 256 and FF FF
// FF FE is -2. Fewer than four bytes is an error, but a rest behind at least one whole ID is
// ignored, as with 12 34 after 4F 8B E0 C6.
TEST_F(CoreMidiBinding, UniqueIdListTakesWholeBigEndianIds)
{
    struct Case {
        std::vector<std::uint8_t> bytes;
        int status;
        QList<int> appended;
    } cases[] = {
        {{0, 0, 0}, kShortUniqueIDs, {}},
        {{}, kShortUniqueIDs, {}},
        {{0, 0, 0, 5, 0, 0, 1, 0}, 0, {5, 256}},
        {{0x4F, 0x8B, 0xE0, 0xC6, 0x12, 0x34}, 0, {1334567110}},
        {{0xFF, 0xFF, 0xFF, 0xFE}, 0, {-2}},
    };
    for (const Case& c : cases) {
        // The 42 must still be in front afterwards, also when the call fails: IDs are appended, so
        // a caller wanting a fresh list has to clear it first.
        QList<int> ids{42}; // not cleared first
        CFDataRef d = data(c.bytes);
        EXPECT_EQ(CM_GetListOfDevicesWithUniqueID(d, ids), c.status);
        EXPECT_EQ(ids, QList<int>{42} + c.appended);
        CM_CFRelease(d);
    }
    QList<int> ids;
    // No data at all has a code of its own, apart from the one for data that is too short.
    EXPECT_EQ(CM_GetListOfDevicesWithUniqueID(nullptr, ids), kNoData);
    EXPECT_TRUE(ids.isEmpty());
}

TEST_F(CoreMidiBinding, TextsSurviveTheWayThroughCoreFoundationStrings)
{
    // The samples cover the empty text, letters outside ASCII, and a character beyond the 16-bit
    // range, which a QString holds as a surrogate pair. That valid pair must pass, although half
    // of one is refused below.
    for (const QString& text : {QStringLiteral("MIDI_Control"), QString(), QStringLiteral("Grüße aus Köln"),
                                QStringLiteral("\U0001F3B9 keys"), QStringLiteral("日本語")}) {
        // A successful conversion hands over a reference that the caller releases. Text that
        // cannot be converted gives null, and null may be passed on to both the conversion back
        // and the release.
        CFStringRef s = CM_GetCFStringRef(text);
        ASSERT_NE(s, nullptr) << text.toStdString();
        EXPECT_EQ(CM_ConvertCFString(s), text);
        CM_CFRelease(s);
    }
    EXPECT_EQ(CM_GetCFStringRef(QString(QChar(0xDC00))), nullptr);
    EXPECT_EQ(CM_GetCFStringRef(QStringLiteral("a") + QChar(0)), nullptr);
    EXPECT_EQ(CM_ConvertCFString(nullptr), QString());
    CM_CFRelease(nullptr);
}

TEST_F(CoreMidiBinding, NotificationCopiesOwnTheirPropertyNameAndStayBounded)
{
    CFStringRef name = CM_GetCFStringRef(QStringLiteral("model"));
    MIDIObjectPropertyChangeNotification n{};
    n.messageID = kMIDIMsgPropertyChanged;
    n.messageSize = sizeof n;
    n.object = 99;
    n.objectType = kMIDIObjectType_Destination;
    n.propertyName = name;
    // The qualified names matter: the global MIDINotification is CoreMIDI's struct, while the one
    // in the binding's namespace is the list of kept copies. With the using directive above, the
    // bare name would be ambiguous.
    CM_MIDINotifyProc(reinterpret_cast<const ::MIDINotification*>(&n), ref(12345));
    CM_CFRelease(name); // the original lives only during the call

    // Entry 0 is a placeholder, so the first notification is found at index 1 and an empty list
    // has size 1.
    ASSERT_EQ(CoreMIDImodule_2_1::MIDINotification.size(), 2);
    const QByteArray& copy = CoreMIDImodule_2_1::MIDINotification.at(1);
    // An entry is the raw notification struct followed by four bytes with the reference constant
    // of the client, here 12345.
    ASSERT_EQ(copy.size(), static_cast<qsizetype>(sizeof n + 4));
    // The bytes are copied into a real struct because a byte array promises no suitable alignment
    // for one.
    MIDIObjectPropertyChangeNotification stored{};
    std::memcpy(&stored, copy.constData(), sizeof stored);
    EXPECT_EQ(stored.object, 99u);
    // The stored copy must point to a string of its own. The original has been released by now, so
    // reading the name through the old pointer would touch freed memory.
    EXPECT_NE(stored.propertyName, name);
    EXPECT_EQ(CM_ConvertCFString(stored.propertyName), QStringLiteral("model"));
    std::int32_t tag = 0;
    std::memcpy(&tag, copy.constData() + sizeof n, 4);
    EXPECT_EQ(tag, 12345);

    const ::MIDINotification changed{kMIDIMsgSetupChanged, sizeof(::MIDINotification)};
    // Three times the limit is sent on top of the entry already stored. The list then holds the
    // limit plus the placeholder.
    for (int k = 0; k < 3 * kMaxNotifications; ++k) CM_MIDINotifyProc(&changed, ref(1));
    EXPECT_EQ(CoreMIDImodule_2_1::MIDINotification.size(), 1 + kMaxNotifications);
    EXPECT_TRUE(CoreMIDImodule_2_1::MIDINotification.at(0).isEmpty()) << "the placeholder stays";
}

// The read callback on a thread of its own, the poll's side on this one:
// every byte arrives exactly once and in order, however the two interleave.
TEST_F(CoreMidiQueues, HandOverBetweenTheCallbackThreadAndThePollLosesAndRepeatsNothing)
{
    // The reader checks each byte against its running number modulo 251, so a lost, repeated or
    // swapped byte shows up as a mismatch at that point.
    constexpr int total = 300000;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        std::mt19937 rng(7);
        int sent = 0;
        while (!done.load()) {
            // A delivery has at most 40 bytes and this thread is the one that adds any, so a
            // margin of 64 keeps the queue from filling up. Bytes cut off by a full queue would
            // otherwise look like a hand-over fault.
            if (sent < total && CM_MIDIEventsNumber(0) < kQueueCapacity - 64) {
                // Sizes run from 1 to 40 and are cut to what is left of the total. The fixed seed
                // repeats the sizes in each run; the interleaving of the threads still varies.
                const int n = std::min<int>(1 + static_cast<int>(rng() % 40), total - sent);
                std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
                for (auto& b : bytes) b = static_cast<std::uint8_t>(sent++ % 251);
                deliver({{static_cast<std::uint64_t>(sent), bytes}});
            } else {
                deliver({}); // an idle delivery still carries out the flush
                std::this_thread::yield();
            }
        }
    });

    int received = 0;
    bool inOrder = true;
    // The deadline turns a stalled hand-over into a failed count instead of a test that never
    // ends.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (received < total && std::chrono::steady_clock::now() < deadline) {
        // While a flush is pending the queue still holds bytes that were already read, so reading
        // on would count them twice. The poll waits until the callback is out and the flush is
        // done.
        if (Busy.load() || !CM_FlushCompleted(0)) continue;
        // The count is taken once. Bytes appended during the loop lie behind position n, are not
        // covered by the flush request and are read in the next turn.
        const int n = CM_MIDIEventsNumber(0);
        if (n == 0) continue;
        for (int k = 1; k <= n; ++k) {
            if (CM_MIDIEvent(0, k) != received % 251) inOrder = false;
            ++received;
        }
        // With n bytes read the first unread position is n + 1, so exactly n bytes are dropped at
        // the next callback.
        CM_FlushRequest(0, n + 1);
    }
    // The producer goes on with idle deliveries until this flag is set, so the flag has to come
    // before the join or the join would not return.
    done = true;
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(received, total);
}

// ------------------------------------------------------------------ the JACK layer

TEST(CoreMidiNoServer, EveryCallFailsWithAnErrorStatus)
{
    // The process number makes it a server name that nothing else is expected to use, so the
    // client library finds no server to talk to.
    qputenv("JACK_DEFAULT_SERVER", QByteArray("tv_no_such_server_") + QByteArray::number(QCoreApplication::applicationPid()));
    // The outputs start at 5 to show that a failed call overwrites them with 0, which callers can
    // take as "no object".
    int client = 5;
    EXPECT_NE(CM_MIDIRestart(), 0);
    EXPECT_EQ(CM_MIDIClientCreate(QStringLiteral("MIDI_Control"), 12345, client), kMIDIServerStartErr);
    EXPECT_EQ(client, 0);
    int endpoint = 5;
    EXPECT_NE(CM_MIDIDestinationCreate(client, QStringLiteral("Corradel"), 0, endpoint), 0);
    EXPECT_EQ(endpoint, 0);
    EXPECT_EQ(CM_MIDIGetNumberOfSources(), 0);
    EXPECT_EQ(CM_MIDIGetNumberOfDestinations(), 0);
    EXPECT_EQ(CM_MIDIGetSource(0), 0);
}

class CoreMidiJack : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetMidiState();
        TV_REQUIRE_JACK(server);
    }
    // The clients a case made leave its server before the server stops.
    void TearDown() override { resetMidiState(); }
    // As a member, the server is built before SetUp and destroyed after TearDown, which gives the
    // reset its chance to close the clients first.
    JackServer server;
};

TEST_F(CoreMidiJack, DestinationReceivesTheBytesAJackClientSends)
{
    int client = 0, endpoint = 0;
    ASSERT_EQ(CM_MIDIClientCreate(QStringLiteral("MIDI_Control"), 0, client), 0);
    ASSERT_EQ(CM_MIDIDestinationCreate(client, QStringLiteral("Corradel"), 0, endpoint), 0);
    // The destination is listed among the JACK input ports: what CoreMIDI calls a destination is a
    // port that takes data in on the JACK side.
    EXPECT_TRUE(server.midiPorts(false).contains(QStringLiteral("MIDI_Control:Corradel")));

    JackSender sender;
    ASSERT_TRUE(sender.ok());
    ASSERT_TRUE(sender.connectTo(QStringLiteral("MIDI_Control:Corradel")));
    sender.send(QByteArray("\x90\x3C\x7F", 3));
    sender.send(QByteArray("\xF0\x7E\x7F\x09\x01\xF7", 6));
    ASSERT_TRUE(sender.flush());
    sender.send(QByteArray("\xB0\x07\x40", 3)); // a later cycle
    // The messages have 3, 6 and 3 bytes, so the case waits for all 12 before it compares.
    ASSERT_TRUE(tv::eventually([] { return CM_MIDIEventsNumber(0) >= 12; }, 3000));
    EXPECT_EQ(queue(0), (std::vector<int>{0x90, 0x3C, 0x7F, 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0xB0, 0x07, 0x40}));
    EXPECT_GT(CM_MIDITimeStamp0(1), 0u);
    EXPECT_EQ(CM_MIDITimeStamp0(1), CM_MIDITimeStamp0(3)) << "one packet, one time stamp";
    // Position 9 is the closing F7 of the second message and position 10 the first byte of the
    // message sent after the flush.
    EXPECT_LT(CM_MIDITimeStamp0(9), CM_MIDITimeStamp0(10)) << "a later cycle, a later time";
    EXPECT_FALSE(Busy.load());
}

// With MIDI off the endpoint lists are read through a private look-up client.
// It leaves the server when the program ends, like a client of our own (the
// program that looks up and ends is a process of its own, so nothing this
// test program opened before is in the way).
TEST_F(CoreMidiJack, TheLookUpClientLeavesTheServerAtTheEnd)
{
    QProcess program;
    program.start(QStringLiteral(TV_LOOKUP_AT_EXIT), QStringList());
    ASSERT_TRUE(program.waitForFinished(30000));
    // An exit code means something only after a normal exit, so a crash is reported separately.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << "3: the look-up client was still on the server at the end";
}

TEST_F(CoreMidiJack, EndpointsAreListedUnderReferencesDerivedFromTheirFullPortNames)
{
    int client = 0, port = 0, endpoint = 0;
    ASSERT_EQ(CM_MIDIClientCreate(QStringLiteral("MIDI_Control"), 12345, client), 0);
    ASSERT_EQ(CM_MIDIInputPortCreate(client, QStringLiteral("New Input Port"), 0, port), 0);
    ASSERT_EQ(CM_MIDIDestinationCreate(client, QStringLiteral("Corradel"), 0, endpoint), 0);
    JackSender sender;
    ASSERT_TRUE(sender.ok());

    // The same numbers in every run: a stored choice still names its endpoint.
    EXPECT_EQ(endpoint, 78828922);
    EXPECT_EQ(static_cast<int>(coremidi::EndpointRefForPortName("tv_sender:out")), 1447294115);

    EXPECT_TRUE(containsRef(CM_MIDIGetNumberOfDestinations, CM_MIDIGetDestination, endpoint));
    EXPECT_FALSE(containsRef(CM_MIDIGetNumberOfDestinations, CM_MIDIGetDestination, port))
        << "an input port is no destination";
    EXPECT_TRUE(containsRef(CM_MIDIGetNumberOfSources, CM_MIDIGetSource, 1447294115));
    EXPECT_FALSE(containsRef(CM_MIDIGetNumberOfSources, CM_MIDIGetSource, endpoint));
    // Valid indexes end at count - 1, so the count itself is already outside and answers 0, like
    // -1.
    EXPECT_EQ(CM_MIDIGetSource(CM_MIDIGetNumberOfSources()), 0);
    EXPECT_EQ(CM_MIDIGetSource(-1), 0);
}

TEST_F(CoreMidiJack, PropertiesComeFromOurOwnTableAndFromJackMetadata)
{
    int client = 0, endpoint = 0;
    ASSERT_EQ(CM_MIDIClientCreate(QStringLiteral("MIDI_Control"), 0, client), 0);
    ASSERT_EQ(CM_MIDIDestinationCreate(client, QStringLiteral("Corradel"), 0, endpoint), 0);
    // The ID set here is the one looked up at the end of the case, which must lead back to this
    // endpoint and its type.
    EXPECT_EQ(CM_MIDIObjectSetIntegerProperty(endpoint, QStringLiteral("uniqueID"), 1334567110), 0);
    EXPECT_EQ(CM_MIDIObjectSetStringProperty(endpoint, QStringLiteral("model"), QStringLiteral("Brisvane")), 0);

    JackSender sender(QStringLiteral("tv_keys"));
    ASSERT_TRUE(sender.ok());
    // For ports of other clients a property is read from JACK metadata, under the property name
    // behind the prefix "urn:x-coremidi:".
    ASSERT_TRUE(sender.setPortProperty(QStringLiteral("urn:x-coremidi:model"), QStringLiteral("KeyStation 49")));
    const int source = static_cast<int>(coremidi::EndpointRefForPortName("tv_keys:out"));
    ASSERT_TRUE(containsRef(CM_MIDIGetNumberOfSources, CM_MIDIGetSource, source));

    struct Case {
        int object;
        const char* property;
        // Of a failing status only "not 0" is compared, so the 1 in the rows stands for any error
        // code.
        int status; // 0 or "not 0"
        QString value;
    } cases[] = {
        {endpoint, "name", 0, QStringLiteral("Corradel")},
        {endpoint, "model", 0, QStringLiteral("Brisvane")},
        {endpoint, "manufacturer", 1, QString()},
        {source, "name", 0, QStringLiteral("tv_keys:out")},
        {source, "model", 0, QStringLiteral("KeyStation 49")},
        {source, "manufacturer", 1, QString()},
        {12345, "name", 1, QString()},
    };
    for (const Case& c : cases) {
        // Each row starts from a stale text, so the rows with an error also prove that the result
        // is cleared. The two name rows differ on purpose: our own endpoint answers its short
        // name, a foreign source its full port name.
        QString value = QStringLiteral("stale");
        const int status = CM_MIDIObjectGetStringProperty(c.object, QString::fromLatin1(c.property), value);
        EXPECT_EQ(status != 0, c.status != 0) << c.property;
        EXPECT_EQ(value, c.value) << c.property;
    }

    EXPECT_EQ(CM_MIDIObjectSetStringProperty(source, QStringLiteral("model"), QStringLiteral("x")), kMIDINotPermitted)
        << "only our own objects take properties";
    int object = 0, type = 0;
    EXPECT_EQ(CM_MIDIObjectFindByUniqueID(1334567110, object, type), 0);
    EXPECT_EQ(object, endpoint);
    EXPECT_EQ(type, kMIDIObjectType_Destination);
    EXPECT_NE(CM_MIDIObjectFindByUniqueID(4711, object, type), 0);
}

TEST_F(CoreMidiJack, InputPortDeliversConnectedSourcesIntoItsQueue)
{
    int client = 0, port = 0;
    ASSERT_EQ(CM_MIDIClientCreate(QStringLiteral("MIDI_Control"), 0, client), 0);
    ASSERT_EQ(CM_MIDIInputPortCreate(client, QStringLiteral("New Input Port"), 0, port), 0);
    JackSender a(QStringLiteral("tv_a")), b(QStringLiteral("tv_b"));
    ASSERT_TRUE(a.ok() && b.ok());
    // Called for its effect, not its result: reading the list makes the current sources known
    // under their references, which the connect calls below rely on.
    CM_MIDIGetNumberOfSources();
    const int srcA = static_cast<int>(coremidi::EndpointRefForPortName("tv_a:out"));
    const int srcB = static_cast<int>(coremidi::EndpointRefForPortName("tv_b:out"));
    EXPECT_EQ(CM_MIDIPortConnectSource(port, srcA, 0), 0);
    EXPECT_EQ(CM_MIDIPortConnectSource(port, srcA, 0), 0) << "connecting again is no error";
    EXPECT_EQ(CM_MIDIPortConnectSource(port, srcB, 0), 0);
    // The input port is a known object but no source, so it gets a different code from 4711, which
    // names nothing.
    EXPECT_EQ(CM_MIDIPortConnectSource(port, port, 0), kMIDIWrongEndpointType);
    EXPECT_EQ(CM_MIDIPortConnectSource(port, 4711, 0), kMIDIUnknownEndpoint);
    ASSERT_TRUE(a.waitUntilLive(QStringLiteral("MIDI_Control:New Input Port")));
    ASSERT_TRUE(b.waitUntilLive(QStringLiteral("MIDI_Control:New Input Port")));

    a.send(QByteArray("\x90\x3C\x7F", 3));
    ASSERT_TRUE(a.flush());
    // The bytes of the first sender must be in the queue before the second one sends; otherwise
    // the order in the comparison would be left to chance.
    ASSERT_TRUE(tv::eventually([] { return CM_MIDIEventsNumber(0) >= 3; }, 3000));
    b.send(QByteArray("\xC0\x05", 2));
    ASSERT_TRUE(tv::eventually([] { return CM_MIDIEventsNumber(0) >= 5; }, 3000));
    EXPECT_EQ(queue(0), (std::vector<int>{0x90, 0x3C, 0x7F, 0xC0, 0x05}));
}

// jack_connect returns before the server runs the graph that holds the new
// connection. A sender whose process thread runs late (a loaded machine)
// would send a message queued at once in a cycle still without it, and the
// message would be lost: the first message after a connection made by the
// console or by the sender goes through once the connection is live.
TEST_F(CoreMidiJack, TheFirstMessageAfterANewConnectionArrivesAlsoFromALateSender)
{
    int client = 0, port = 0, endpoint = 0;
    ASSERT_EQ(CM_MIDIClientCreate(QStringLiteral("MIDI_Control"), 0, client), 0);
    ASSERT_EQ(CM_MIDIInputPortCreate(client, QStringLiteral("New Input Port"), 0, port), 0);
    // The destination writes to queue 1 and the input port to queue 0, so each way in can be
    // watched without the other.
    ASSERT_EQ(CM_MIDIDestinationCreate(client, QStringLiteral("Corradel"), 1, endpoint), 0);
    // A source wired to the destination and to the input port as well is
    // delivered once, through the destination alone: the two ways in are
    // tried with a sender each.
    const auto lateSender = [](const QString& name) {
        // A sender that failed to start is returned as it is, and the caller's check of ok()
        // reports it. The assertion macros cannot be used here, since they return without a value.
        auto sender = std::make_unique<JackSender>(name);
        if (!sender->ok()) return sender;
        sender->setProcessDelay(15);
        // The sender is running before it is connected (its byte reaches no one).
        sender->send(QByteArray("\xFE", 1));
        sender->flush();
        return sender;
    };
    // The round number is part of the client name and is also the last byte of the message, so a
    // message left over from an earlier round cannot pass for the new one.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);

        // The source connects itself to the destination...
        auto self = lateSender(QStringLiteral("tv_late%1").arg(round));
        ASSERT_TRUE(self->ok());
        // The queues are not emptied between rounds. The new message is expected at the three
        // positions after the old count, base + 1 to base + 3.
        const int base1 = CM_MIDIEventsNumber(1);
        ASSERT_TRUE(self->connectTo(QStringLiteral("MIDI_Control:Corradel")));
        self->send(QByteArray("\xB0\x07", 2) + char(round));
        ASSERT_TRUE(tv::eventually([base1] { return CM_MIDIEventsNumber(1) >= base1 + 3; }, 3000));
        EXPECT_EQ(CM_MIDIEvent(1, base1 + 1), 0xB0);
        EXPECT_EQ(CM_MIDIEvent(1, base1 + 3), round);
        // Two senders this late would overrun the server's cycle together.
        self.reset();

        // ... and the console's input port connects a running source.
        const QString name = QStringLiteral("tv_lateinput%1").arg(round);
        const auto wired = lateSender(name);
        ASSERT_TRUE(wired->ok());
        const int base0 = CM_MIDIEventsNumber(0);
        CM_MIDIGetNumberOfSources();
        const QByteArray portName = (name + QStringLiteral(":out")).toUtf8();
        const int source = static_cast<int>(coremidi::EndpointRefForPortName(portName.constData()));
        ASSERT_EQ(CM_MIDIPortConnectSource(port, source, 0), 0);
        // Here the console makes the connection, so the sender has to wait until the connection is
        // live on its own side before it queues the message.
        ASSERT_TRUE(wired->waitUntilLive(QStringLiteral("MIDI_Control:New Input Port")));
        wired->send(QByteArray("\x90\x3C", 2) + char(round));
        ASSERT_TRUE(tv::eventually([base0] { return CM_MIDIEventsNumber(0) >= base0 + 3; }, 3000));
        EXPECT_EQ(CM_MIDIEvent(0, base0 + 1), 0x90);
        EXPECT_EQ(CM_MIDIEvent(0, base0 + 3), round);
    }
}

// Notifications come from JACK's own thread and are delivered in the event
// loop, into the binding's list.
TEST_F(CoreMidiJack, NewPortsAreNotifiedOnTheEventLoop)
{
    int client = 0;
    ASSERT_EQ(CM_MIDIClientCreate(QStringLiteral("MIDI_Control"), 12345, client), 0);
    JackSender sender(QStringLiteral("tv_late"));
    ASSERT_TRUE(sender.ok());
    const auto added = [] {
        const MIDIObjectRef expected = coremidi::EndpointRefForPortName("tv_late:out");
        // The search skips the placeholder at index 0 and looks through all entries, since other
        // notifications may have come before this one.
        for (qsizetype k = 1; k < CoreMIDImodule_2_1::MIDINotification.size(); ++k) {
            const QByteArray& e = CoreMIDImodule_2_1::MIDINotification.at(k);
            MIDIObjectAddRemoveNotification n{};
            // Kinds of notification differ in size. The size check comes before the copy, which
            // could otherwise read past the end of a shorter entry.
            if (e.size() != static_cast<qsizetype>(sizeof n + 4)) continue;
            std::memcpy(&n, e.constData(), sizeof n);
            if (n.messageID == kMIDIMsgObjectAdded && n.child == expected && n.childType == kMIDIObjectType_Source)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(tv::eventually(added));
}

// The object table keeps no port that is gone: a source that leaves is
// forgotten when the lists are read again (with MIDI off) or when its removal
// is notified (with MIDI on), and one that comes back under its name has its
// old reference again.
TEST_F(CoreMidiJack, PortsThatAreGoneAreForgottenAndComeBackUnderTheirReference)
{
    // The reference can be worked out before the port exists, because it comes from the name
    // alone. JackPortName goes the other way and needs the port in the object table.
    const MIDIObjectRef ref = coremidi::EndpointRefForPortName("tv_gone:out");
    auto sender = std::make_unique<JackSender>(QStringLiteral("tv_gone"));
    ASSERT_TRUE(sender->ok());
    ASSERT_TRUE(containsRef(CM_MIDIGetNumberOfSources, CM_MIDIGetSource, static_cast<int>(ref)));
    EXPECT_EQ(coremidi::JackPortName(ref), "tv_gone:out");

    sender.reset();
    // This list read is itself the step that removes the port from the table, so the name check
    // has to follow it.
    EXPECT_FALSE(containsRef(CM_MIDIGetNumberOfSources, CM_MIDIGetSource, static_cast<int>(ref)));
    EXPECT_EQ(coremidi::JackPortName(ref), "") << "the list read forgets the port";

    sender = std::make_unique<JackSender>(QStringLiteral("tv_gone"));
    ASSERT_TRUE(sender->ok());
    EXPECT_TRUE(containsRef(CM_MIDIGetNumberOfSources, CM_MIDIGetSource, static_cast<int>(ref)));
    EXPECT_EQ(coremidi::JackPortName(ref), "tv_gone:out");

    // With a client that takes notifications, the removal itself forgets it.
    int client = 0;
    ASSERT_EQ(CM_MIDIClientCreate(QStringLiteral("MIDI_Control"), 12345, client), 0);
    sender.reset();
    // No list is read here, so the name can only disappear through the removal notice. That
    // arrives some time after the sender has closed, hence the wait.
    EXPECT_TRUE(tv::eventually([ref] { return coremidi::JackPortName(ref).empty(); }));
}

TEST_F(CoreMidiJack, PhysicalPortsBelongToADeviceProgramPortsAreVirtual)
{
    int client = 0;
    ASSERT_EQ(CM_MIDIClientCreate(QStringLiteral("MIDI_Control"), 0, client), 0);
    JackSender hw(QStringLiteral("tv_hw"), true), app(QStringLiteral("tv_app"));
    ASSERT_TRUE(hw.ok() && app.ok());
    // The model is set on the client, not on the port, since a device stands for the whole JACK
    // client. The device's name below is the client name as well, without ":out".
    ASSERT_TRUE(hw.setClientProperty(QStringLiteral("urn:x-coremidi:model"), QStringLiteral("Interface 2x2")));
    CM_MIDIGetNumberOfSources();
    const int hwSource = static_cast<int>(coremidi::EndpointRefForPortName("tv_hw:out"));
    const int appSource = static_cast<int>(coremidi::EndpointRefForPortName("tv_app:out"));

    int entity = 0, device = 0;
    // A program's port has no entity above it, so the way up from endpoint to entity to device
    // ends in an error at its first step.
    EXPECT_NE(CM_MIDIEndpointGetEntity(appSource, entity), 0);
    ASSERT_EQ(CM_MIDIEndpointGetEntity(hwSource, entity), 0);
    ASSERT_EQ(CM_MIDIEntityGetDevice(entity, device), 0);
    QString name, model;
    EXPECT_EQ(CM_MIDIObjectGetStringProperty(device, QStringLiteral("name"), name), 0);
    EXPECT_EQ(CM_MIDIObjectGetStringProperty(device, QStringLiteral("model"), model), 0);
    EXPECT_EQ(name, QStringLiteral("tv_hw"));
    EXPECT_EQ(model, QStringLiteral("Interface 2x2"));
}

// ------------------------------------------------------------------ MIDI set-up

class MidiSetupTest : public ConsoleTest {
protected:
    // The flag lets a derived fixture run the same set-up without a server. It is passed to the
    // constructor because the server is already started there, before SetUp.
    explicit MidiSetupTest(bool withServer_ = true) : withServer(withServer_)
    {
        // The console must not start in the base SetUp: whether MIDI is enabled is read from the
        // configuration file, which each case writes first through startWithMidi.
        startInSetUp = false;
        if (withServer) server = std::make_unique<JackServer>();
    }
    void SetUp() override
    {
        ConsoleTest::SetUp();
        if (withServer) TV_REQUIRE_JACK(*server);
    }
    void startWithMidi(bool enabled)
    {
        // The fourth entry carries the MIDI switch. The file has to be complete before the console
        // starts, or the start would not see the setting.
        writeConfigFile({"0", "", "", enabled ? "1 MIDIenabled" : "0 MIDIenabled", "0", "0"});
        startConsole();
    }
    bool withServer;
    // Stays null in fixtures without a server, so their cases must not use it.
    std::unique_ptr<JackServer> server;
};

TEST_F(MidiSetupTest, SetUpCreatesClientPortsAndDestinationAndStartsThePoll)
{
    startWithMidi(true);
    EXPECT_TRUE(MIDI::MIDIactive);
    EXPECT_NE(MIDI::MIDIClientRef, 0);
    EXPECT_NE(MIDI::MIDIInPortRef, 0);
    EXPECT_NE(MIDI::MIDIOutPortRef, 0);
    // The reference is again the one that follows from "MIDI_Control:Corradel", so client and
    // destination names have to stay as they are.
    EXPECT_EQ(MIDI::MIDIvirtualDestEndPoint, 78828922);
    EXPECT_TRUE(win()->TimerMIDI->isActive());
    EXPECT_FALSE(win()->TimerMIDI->isSingleShot());
    EXPECT_EQ(win()->TimerMIDI->interval(), 10);

    const QStringList inputs = server->midiPorts(false);
    EXPECT_TRUE(inputs.contains(QStringLiteral("MIDI_Control:Corradel")));
    EXPECT_TRUE(inputs.contains(QStringLiteral("MIDI_Control:New Input Port")));

    QString model, manufacturer;
    EXPECT_EQ(CoreMIDImodule_2_1::CM_MIDIObjectGetStringProperty(MIDI::MIDIvirtualDestEndPoint,
                                                                 QStringLiteral("model"), model), 0);
    EXPECT_EQ(model, QStringLiteral("Brisvane"));
    // The status is not compared here; a text that is not empty shows that the property was set.
    CoreMIDImodule_2_1::CM_MIDIObjectGetStringProperty(MIDI::MIDIvirtualDestEndPoint,
                                                       QStringLiteral("manufacturer"), manufacturer);
    EXPECT_FALSE(manufacturer.isEmpty());
    int object = 0, type = 0;
    EXPECT_EQ(CoreMIDImodule_2_1::CM_MIDIObjectFindByUniqueID(1334567110, object, type), 0);
    EXPECT_EQ(object, MIDI::MIDIvirtualDestEndPoint);
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

TEST_F(MidiSetupTest, MidiDisabledRunsNoSetUpButTheListsStillFill)
{
    JackSender sender(QStringLiteral("tv_keys"));
    ASSERT_TRUE(sender.ok());
    startWithMidi(false);
    EXPECT_FALSE(MIDI::MIDIactive);
    EXPECT_FALSE(win()->TimerMIDI->isActive());
    EXPECT_EQ(MIDI::MIDIClientRef, 0);
    EXPECT_FALSE(server->midiPorts(false).contains(QStringLiteral("MIDI_Control:Corradel")));

    MIDI::getMIDIsources();
    // A row is the model, a space and the name. Without a model the row therefore begins with the
    // space.
    EXPECT_TRUE(MIDI::MIDINamesSources.contains(QStringLiteral(" tv_keys:out")));
    // Names and references are parallel lists joined by index, so rows must be added to both or to
    // neither.
    EXPECT_EQ(MIDI::MIDINamesSources.size(), MIDI::MIDIEndpointRefSource.size());
}

class MidiSetupNoServer : public MidiSetupTest {
protected:
    MidiSetupNoServer() : MidiSetupTest(false)
    {
        // Runs after the base constructor and before SetUp, so the console is started with the
        // unknown server name already in place.
        qputenv("JACK_DEFAULT_SERVER", QByteArray("tv_no_such_server_") + QByteArray::number(::getpid()));
    }
};

TEST_F(MidiSetupNoServer, SetUpFailsSilentlyAndThePollStaysIdle)
{
    startWithMidi(true);
    EXPECT_FALSE(MIDI::MIDIactive);
    EXPECT_EQ(MIDI::MIDIClientRef, 0);
    EXPECT_EQ(MIDI::MIDIInPortRef, 0);
    EXPECT_EQ(MIDI::MIDIvirtualDestEndPoint, 0);
    EXPECT_TRUE(win()->TimerMIDI->isActive()) << "the timer runs in every case";
    EXPECT_TRUE(dialogs->messages().isEmpty()) << "set-up failures are silent";

    // Bytes that somehow reach queue 0 stay unread while MIDI is not active.
    deliver({{1, {0x90, 0x3C, 0x7F}}});
    // The timer fires every 10 ms, so 40 ms leave room for several ticks that could have picked up
    // the bytes.
    QTest::qWait(40);
    EXPECT_EQ(Module1::MIDIinputStr, QString());
    // A poll that had read the bytes would have asked for a flush, and with no further callback
    // that request would still be pending.
    EXPECT_TRUE(CoreMIDImodule_2_1::CM_FlushCompleted(0));

    MIDI::getMIDIsources();
    MIDI::getMIDIdestinations();
    EXPECT_TRUE(MIDI::MIDINamesSources.isEmpty());
    EXPECT_TRUE(MIDI::MIDINamesDests.isEmpty());
    // Reference 0 means that no source is chosen and counts as success even without a server. Any
    // real choice, such as 4711, has to fail here.
    EXPECT_EQ(MIDI::openMIDIinput(0), 0);
    EXPECT_NE(MIDI::openMIDIinput(4711), 0);
}

TEST_F(MidiSetupTest, RowsShowModelAndNameOrTheDevicesTheSourceIsConnectedTo)
{
    startWithMidi(true);
    JackSender plain(QStringLiteral("tv_plain"));
    JackSender keys(QStringLiteral("tv_keys"));
    JackSender hw(QStringLiteral("tv_hw"), true);
    JackSender cabled(QStringLiteral("tv_cabled"));
    JackSender lost(QStringLiteral("tv_lost"));
    JackSender shortList(QStringLiteral("tv_short"));
    ASSERT_TRUE(plain.ok() && keys.ok() && hw.ok() && cabled.ok() && lost.ok() && shortList.ok());
    ASSERT_TRUE(keys.setPortProperty(QStringLiteral("urn:x-coremidi:model"), QStringLiteral("KeyStation")));
    ASSERT_TRUE(hw.setClientProperty(QStringLiteral("urn:x-coremidi:model"), QStringLiteral("Interface")));
    // The ID 777 is 00000309 in hexadecimal, the last of the four IDs in the list set below. That
    // is how the cable leads to this device.
    ASSERT_TRUE(hw.setClientProperty(QStringLiteral("urn:x-coremidi:uniqueID"), QStringLiteral("777")));
    // Connected to: nothing (0), our own destination (an endpoint without a
    // device: its own model and name), an unknown ID, and the interface.
    ASSERT_TRUE(cabled.setPortProperty(QStringLiteral("urn:x-coremidi:connUniqueID"),
                                       QStringLiteral("00000000" "4F8BE0C6" "00001267" "00000309")));
    // Eight hexadecimal digits make one ID, so this list holds 0 and 4711 (1267 in hexadecimal).
    // Neither names an object, and the source then gets no row at all.
    ASSERT_TRUE(lost.setPortProperty(QStringLiteral("urn:x-coremidi:connUniqueID"), QStringLiteral("0000000000001267")));
    // Two bytes are less than one ID. Such a source is left out too; it does not fall back to its
    // own name as a source without the property does.
    ASSERT_TRUE(shortList.setPortProperty(QStringLiteral("urn:x-coremidi:connUniqueID"), QStringLiteral("0102")));

    MIDI::getMIDIsources();
    const int cabledRef = static_cast<int>(coremidi::EndpointRefForPortName("tv_cabled:out"));
    QStringList cabledRows;
    // A source connected to several devices has one row for each, all with the same reference, so
    // the rows are collected by reference and not by name.
    for (qsizetype k = 0; k < MIDI::MIDINamesSources.size(); ++k)
        if (MIDI::MIDIEndpointRefSource[k] == cabledRef) cabledRows << MIDI::MIDINamesSources[k];
    // Of the four IDs two give rows, in the order of the list: 0 and 4711 are skipped.
    EXPECT_EQ(cabledRows, (QStringList{QStringLiteral("Brisvane Corradel"), QStringLiteral("Interface tv_hw")}));
    EXPECT_TRUE(MIDI::MIDINamesSources.contains(QStringLiteral(" tv_plain:out")));
    EXPECT_TRUE(MIDI::MIDINamesSources.contains(QStringLiteral("KeyStation tv_keys:out")));
    // The model was set on the client and so belongs to the device. The port's own row has no
    // model and begins with the space.
    EXPECT_TRUE(MIDI::MIDINamesSources.contains(QStringLiteral(" tv_hw:out")));
    EXPECT_FALSE(contains(MIDI::MIDIEndpointRefSource, static_cast<int>(coremidi::EndpointRefForPortName("tv_lost:out"))));
    EXPECT_FALSE(contains(MIDI::MIDIEndpointRefSource, static_cast<int>(coremidi::EndpointRefForPortName("tv_short:out"))));
    EXPECT_EQ(MIDI::MIDINamesSources.size(), MIDI::MIDIEndpointRefSource.size());

    MIDI::getMIDIdestinations();
    EXPECT_TRUE(MIDI::MIDINamesDests.contains(QStringLiteral("Brisvane Corradel")));
    EXPECT_FALSE(contains(MIDI::MIDIEndpointRefDest, MIDI::MIDIInPortRef)) << "our input port is no destination";

    // A rebuild replaces the rows, it does not add to them.
    const qsizetype rows = MIDI::MIDINamesSources.size();
    MIDI::getMIDIsources();
    EXPECT_EQ(MIDI::MIDINamesSources.size(), rows);
}

TEST_F(MidiSetupTest, ChosenSourcesStayConnectedAndAllFeedTheConsole)
{
    startWithMidi(true);
    JackSender a(QStringLiteral("tv_a")), b(QStringLiteral("tv_b"));
    ASSERT_TRUE(a.ok() && b.ok());
    MIDI::getMIDIsources();
    const int srcA = static_cast<int>(coremidi::EndpointRefForPortName("tv_a:out"));
    const int srcB = static_cast<int>(coremidi::EndpointRefForPortName("tv_b:out"));
    ASSERT_TRUE(contains(MIDI::MIDIEndpointRefSource, srcA));
    EXPECT_EQ(MIDI::openMIDIinput(srcA), 0);
    EXPECT_EQ(MIDI::openMIDIinput(srcB), 0);
    // Opening the first source again, after the second, must neither fail nor cut off either of
    // them.
    EXPECT_EQ(MIDI::openMIDIinput(srcA), 0);
    ASSERT_TRUE(a.waitUntilLive(QStringLiteral("MIDI_Control:New Input Port")));
    ASSERT_TRUE(b.waitUntilLive(QStringLiteral("MIDI_Control:New Input Port")));

    a.send(QByteArray("\x90\x3C\x7F", 3));
    // The display text is replaced by each message, so the first must be seen before the second is
    // sent.
    EXPECT_TRUE(tv::eventually([] { return Module1::MIDIinputStr == QStringLiteral("90 3C 7F"); }));
    // The length is given because the last byte is zero and would otherwise end the text after two
    // bytes.
    b.send(QByteArray("\x80\x3C\x00", 3));
    EXPECT_TRUE(tv::eventually([] { return Module1::MIDIinputStr == QStringLiteral("80 3C 00"); }));
}

// The MIDI poll and the framing of queue 0 into MIDI strings.
#include "console/win_main.h"
#include "console_fixture.h"
#include "jack_fixture.h"
#include "model/coremidi_module.h"
#include "midi/midi.h"
#include "showdata/module1_routines.h"
#include "wait.h"

#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace CoreMIDImodule_2_1;

namespace {

// One run of the read callback for the console's input port (queue 0).
void deliver(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::uint8_t> buffer(4 + 10 + bytes.size());
    auto* list = reinterpret_cast<MIDIPacketList*>(buffer.data());
    MIDIPacket* p = MIDIPacketListInit(list);
    if (!bytes.empty()) MIDIPacketListAdd(list, buffer.size(), p, 1, bytes.size(), bytes.data());
    CM_MIDIReadProc(list, reinterpret_cast<void*>(std::intptr_t{16}), nullptr);
}

std::vector<int> queue0()
{
    std::vector<int> out;
    for (int n = 1; n <= CM_MIDIEventsNumber(0); ++n) out.push_back(CM_MIDIEvent(0, n));
    return out;
}

} // namespace

// The console is up with MIDI enabled as far as the poll is concerned; the
// bytes go straight into queue 0 through the read callback.
class FramingTest : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        MIDI::MIDIactive = true;
    }
    void poll() { win()->TimerMIDI_Action(); }
    // Bytes dropped by the poll's flush request, -1 when none is pending.
    int pendingDrop() const { return CM_FlushCompleted(0) ? -1 : MaxIndex[0].load(); }
};

// Every byte of a framed message is written as two upper-case hexadecimal
// digits. A packet carries bytes, so a wider value handed to the MIDI system
// arrives as its low byte.
TEST_F(FramingTest, EachByteIsWrittenAsItsLastTwoUpperCaseHexDigits)
{
    const std::pair<int, const char*> cases[] = {{0, "00"},     {5, "05"},   {0x0F, "0F"}, {0x10, "10"},
                                                 {0x3C, "3C"},  {0xFF, "FF"}, {0x1AB, "AB"}, {-1, "FF"}};
    for (const auto& [value, text] : cases) {
        const auto byte = static_cast<std::uint8_t>(value);
        deliver({0x90, byte, byte}); // also carries out the previous tick's flush
        poll();
        const QString digits = QLatin1String(text);
        EXPECT_EQ(Module1::MIDIinputStr, QStringLiteral("90 ") + digits + QLatin1Char(' ') + digits) << value;
    }
    // And the status byte, which the framing writes the same way.
    deliver({0xAB, 0x05, 0x3C});
    poll();
    EXPECT_EQ(Module1::MIDIinputStr, QStringLiteral("AB 05 3C"));
}

TEST_F(FramingTest, OneTickFramesEveryCompleteMessageAndRequestsTheirFlush)
{
    using Bytes = std::vector<std::uint8_t>;
    struct Case {
        Bytes bytes;
        const char* lastString; // Module1.MIDIinputStr after the tick
        int dropped;            // -1: no flush requested
        std::vector<int> left;  // queue 0 after the next callback
    } cases[] = {
        {{0x90, 0x3C, 0x7F}, "90 3C 7F", 3, {}},
        {{0x90, 0x3C}, "", -1, {0x90, 0x3C}},
        {{0x90, 0x3C, 0x7F, 0x90, 0x3C}, "90 3C 7F", 3, {0x90, 0x3C}},
        {{0xF8, 0x90, 0x3C, 0x7F}, "90 3C 7F", 4, {}},
        {{0x3C, 0x7F}, "", 2, {}}, // data bytes without a status: no running status
        {{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0xB0, 0x07, 0x40}, "B0 07 40", 9, {}},
        {{0xF0, 0x7E, 0x7F}, "", -1, {0xF0, 0x7E, 0x7F}},
        {{0xF0, 0xF7}, "", 2, {}},
        {{0xC0, 0x05}, "C0 05", 2, {}},
        {{0xD0, 0x22}, "D0 22", 2, {}},
        {{0xA0, 0x3C, 0x10}, "A0 3C 10", 3, {}},
        {{0xEF, 0x00, 0x40}, "EF 00 40", 3, {}},
        {{0x8F, 0x01, 0x02}, "8F 01 02", 3, {}},
        {{0xF2, 0x10, 0x20, 0xF3, 0x07}, "F3 07", 5, {}},
        {{0xF2, 0x10}, "", -1, {0xF2, 0x10}},
        {{0x90, 0x3C, 0xF8}, "90 3C F8", 3, {}}, // bytes after the status are taken as they are
        {{0x90, 0x05, 0x00}, "90 05 00", 3, {}},
        {{0xF1, 0xF4, 0xF5, 0xF6, 0xF7, 0xF9, 0xFE, 0xFF}, "", 8, {}},
        {{0xB0, 0x07, 0x40, 0xC0}, "B0 07 40", 3, {0xC0}},
        // A status byte other than a real-time one ends a system-exclusive
        // message without its F7: the message is dropped, the status byte
        // starts the next message, and the rest of the cut message is stray.
        {{0xF0, 0x7E, 0x01, 0x02, 0x90, 0x3C, 0x7F, 0x03, 0x04, 0xF7}, "90 3C 7F", 10, {}},
        {{0xF0, 0x7E, 0x01, 0x90, 0x3C, 0x7F}, "90 3C 7F", 6, {}},
        {{0xF0, 0x01, 0xC0, 0x05}, "C0 05", 4, {}},
        {{0xF0, 0x01, 0xF3, 0x07}, "F3 07", 4, {}},
        {{0xF0, 0x01, 0xF6, 0xF7}, "", 4, {}},
        {{0xF0, 0x01, 0x90, 0x3C}, "", 2, {0x90, 0x3C}}, // the next message waits for its rest
        {{0xF0, 0x01, 0xF0, 0x02, 0xF7, 0xB0, 0x07, 0x40}, "B0 07 40", 8, {}},
        // Real-time bytes may come inside one and do not end it.
        {{0xF0, 0x01, 0xF8, 0xFE, 0x02, 0xF7, 0xC0, 0x09}, "C0 09", 8, {}},
        {{0xF0, 0x01, 0xF8}, "", -1, {0xF0, 0x01, 0xF8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case starting " << std::hex << int(c.bytes[0]) << " of "
                                        << std::dec << c.bytes.size() << " bytes");
        // Start each case from an empty queue.
        CM_FlushRequest(0, CM_MIDIEventsNumber(0) + 1);
        deliver(c.bytes);
        Module1::MIDIinputStr.clear();

        poll();
        EXPECT_EQ(Module1::MIDIinputStr, QLatin1String(c.lastString));
        EXPECT_EQ(pendingDrop(), c.dropped);
        EXPECT_EQ(queue0().size(), c.bytes.size()) << "the poll itself never removes bytes";

        deliver({});
        EXPECT_EQ(queue0(), c.left);
    }
}

TEST_F(FramingTest, EveryFramedMessageRunsItsActionInTheSameTick)
{
    // F2 10 moves fader 1, F3 07 fader 2, B0 01 fader 3 (value 127 is full).
    Module1::MIDIdict.insert(QStringLiteral("F2 10"), QVariant(34));
    Module1::MIDIdict.insert(QStringLiteral("F3 07"), QVariant(35));
    Module1::MIDIdict.insert(QStringLiteral("B0 01"), QVariant(36));
    deliver({0xF2, 0x10, 0x7F, 0xF0, 0x01, 0xF7, 0xF3, 0x07, 0xFE, 0xB0, 0x01, 0x7F});
    poll();
    EXPECT_EQ(win()->Slider1[0]->value(), 0);
    EXPECT_EQ(win()->Slider1[1]->value(), 94); // (127 - 7) / 127 * 100
    EXPECT_EQ(win()->Slider1[2]->value(), 0);
    EXPECT_EQ(win()->lblLastCmd->text(), QStringLiteral("MIDI: B0 01 7F"));
}

TEST_F(FramingTest, IncompleteMessageWaitsAndTheFramedOneIsNotFramedAgain)
{
    Module1::MIDIdict.insert(QStringLiteral("90 3C"), QVariant(34));
    deliver({0x90, 0x3C, 0x7F, 0x90, 0x3C});
    poll();
    EXPECT_EQ(Module1::MIDIinputStr, QStringLiteral("90 3C 7F"));
    EXPECT_EQ(win()->Slider1[0]->value(), 0);

    // Until the callback has carried out the flush, ticks change nothing.
    moveFader(0, 50);
    Module1::MIDIinputStr.clear();
    poll();
    poll();
    EXPECT_EQ(Module1::MIDIinputStr, QString());
    EXPECT_EQ(win()->Slider1[0]->value(), 50);

    deliver({0x00}); // completes 90 3C 00
    EXPECT_EQ(queue0(), (std::vector<int>{0x90, 0x3C, 0x00}));
    poll();
    EXPECT_EQ(Module1::MIDIinputStr, QStringLiteral("90 3C 00"));
    EXPECT_EQ(win()->Slider1[0]->value(), 100);
    deliver({});
    EXPECT_TRUE(queue0().empty());
}

TEST_F(FramingTest, NothingHappensWhileInactiveOrWhileTheCallbackRuns)
{
    deliver({0x90, 0x3C, 0x7F});
    MIDI::MIDIactive = false;
    poll();
    EXPECT_EQ(Module1::MIDIinputStr, QString());
    EXPECT_TRUE(CM_FlushCompleted(0));

    MIDI::MIDIactive = true;
    Busy = true;
    poll();
    EXPECT_EQ(Module1::MIDIinputStr, QString());
    EXPECT_TRUE(CM_FlushCompleted(0));
    Busy = false;

    poll();
    EXPECT_EQ(Module1::MIDIinputStr, QStringLiteral("90 3C 7F"));
}

TEST_F(FramingTest, UnendingSystemExclusiveThatFillsTheQueueIsGivenUp)
{
    std::vector<std::uint8_t> sysex(40000, 0x11);
    sysex[0] = 0xF0;
    deliver(sysex);
    deliver(std::vector<std::uint8_t>(40000, 0x22)); // the queue is full now, F7 never came
    ASSERT_EQ(CM_MIDIEventsNumber(0), kQueueCapacity);
    poll();
    EXPECT_EQ(pendingDrop(), kQueueCapacity);
    deliver({0x90, 0x3C, 0x7F});
    poll();
    EXPECT_EQ(Module1::MIDIinputStr, QStringLiteral("90 3C 7F"));

    // One that is merely long, and ends, is consumed as usual.
    deliver({0xF0, 0x01, 0x02});
    poll();
    EXPECT_EQ(pendingDrop(), -1);
    deliver({0x03, 0xF7, 0xC0, 0x09});
    poll();
    EXPECT_EQ(Module1::MIDIinputStr, QStringLiteral("C0 09"));
}

// An action may run a nested event loop (a dialog); the MIDI timer firing
// inside it must not start a second poll over the same bytes.
TEST_F(FramingTest, PollIsNotEnteredAgainFromInsideAnAction)
{
    Module1::MIDIdict.insert(QStringLiteral("B0 01"), QVariant(34));
    deliver({0xB0, 0x01, 0x7F, 0xB0, 0x01, 0x00});
    win()->TimerMIDI->start();
    std::vector<int> seen;
    QString insideAfterTick;
    bool flushPendingInside = false;
    QObject::connect(win()->Slider1[0], &QSlider::valueChanged, win(), [&](int v) {
        seen.push_back(v);
        if (seen.size() != 1) return;
        QTest::qWait(40); // the timer fires meanwhile
        win()->TimerMIDI_Action();
        insideAfterTick = Module1::MIDIinputStr;
        flushPendingInside = !CM_FlushCompleted(0);
    });
    poll();
    win()->TimerMIDI->stop();
    EXPECT_EQ(insideAfterTick, QStringLiteral("B0 01 7F"));
    EXPECT_FALSE(flushPendingInside);
    EXPECT_EQ(seen, (std::vector<int>{0, 100}));
    EXPECT_EQ(pendingDrop(), 6);
}

// ------------------------------------------------------------------ end to end

class MidiPollTest : public ConsoleTest {
protected:
    MidiPollTest() { startInSetUp = false; }
    void SetUp() override
    {
        ConsoleTest::SetUp();
        TV_REQUIRE_JACK(server);
        writeConfigFile({"0", "", "", "1 MIDIenabled", "0", "0", "34,B0 01"});
        startConsole();
    }
    JackServer server;
};

TEST_F(MidiPollTest, MessagesSentToTheDestinationReachTheConsole)
{
    ASSERT_TRUE(MIDI::MIDIactive);
    JackSender sender;
    ASSERT_TRUE(sender.ok());
    ASSERT_TRUE(sender.connectTo(QStringLiteral("MIDI_Control:Corradel")));

    sender.send(QByteArray("\x90\x3C\x7F", 3));
    EXPECT_TRUE(tv::eventually([] { return Module1::MIDIinputStr == QStringLiteral("90 3C 7F"); }));
    EXPECT_TRUE(tv::eventually([this] { return win()->lblLastCmd->text() == QStringLiteral("MIDI: 90 3C 7F"); }));

    // A mapped controller moves its fader, through a system-exclusive message
    // and clock bytes, in one burst.
    sender.send(QByteArray("\xF0\x7E\x7F\x09\x01\xF7", 6));
    sender.send(QByteArray("\xF8", 1));
    sender.send(QByteArray("\xB0\x01\x7F", 3));
    EXPECT_TRUE(tv::eventually([this] { return win()->Slider1[0]->value() == 0; }));
    EXPECT_EQ(Module1::MIDIinputStr, QStringLiteral("B0 01 7F"));
    EXPECT_EQ(Module1::chanLevel[1], 100);
}

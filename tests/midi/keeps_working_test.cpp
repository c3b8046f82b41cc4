// MIDI remote control as an operator with a controller meets it over a run:
// the stored source at start-up, a controller unplugged and plugged in again,
// the JACK server stopped and started again, two sources interleaving a cut
// system-exclusive message with notes, and a controller wired twice.
#include "console_fixture.h"
#include "jack_fixture.h"

#include "console/win_main.h"
#include "midi/midi.h"
#include "midi/win_config_midi.h"
#include "model/coremidi_module.h"
#include "showdata/module1_routines.h"
#include "wait.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace {

const QString kInputPort = QStringLiteral("MIDI_Control:New Input Port");
const QString kDestination = QStringLiteral("MIDI_Control:Corradel");

QString hexText(const QByteArray& bytes)
{
    QStringList parts;
    for (char c : bytes) parts << QStringLiteral("%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char(' '));
}

class MidiKeepsWorking : public ConsoleTest {
protected:
    MidiKeepsWorking() { startInSetUp = false; }
    void SetUp() override
    {
        ConsoleTest::SetUp();
        TV_REQUIRE_JACK(server);
    }

    // MIDI enabled, the given input stored, the map lines after it.
    void start(int input, const QStringList& map)
    {
        writeConfigFile(QStringList{"0", "", "", "1 MIDIenabled", "0", QString::number(input)} + map);
        startConsole();
    }
    static int ref(const char* fullPortName) { return static_cast<int>(coremidi::EndpointRefForPortName(fullPortName)); }

    // Sends an unmapped probe until the console frames it: from then on the
    // sender's messages reach the console (a new wire is live only from a
    // later cycle on, and one made by the console only once it has heard of
    // the port). Bounded.
    static ::testing::AssertionResult reaches(JackSender& sender, const QByteArray& probe, int timeoutMs = 8000)
    {
        const QString text = hexText(probe);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            Module1::MIDIinputStr.clear();
            sender.send(probe);
            if (tv::eventually([&text] { return Module1::MIDIinputStr == text; }, 250)) return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << text.toStdString() << " never reached the console";
    }
    // Sends the messages in one cycle, then a probe in a later one, and waits
    // for the probe: everything the messages did has been done by then.
    static ::testing::AssertionResult sendAndSettle(JackSender& sender, const QList<QByteArray>& messages)
    {
        for (const QByteArray& m : messages) sender.send(m);
        if (!sender.flush()) return ::testing::AssertionFailure() << "the sender did not send";
        return reaches(sender, QByteArray("\xB0\x7F\x01", 3));
    }

    // The operator chooses the source of that row in Configure MIDI and
    // presses OK.
    void chooseInput(const QString& portName)
    {
        WinConfigMIDI* d = WinConfigMIDI::instance();
        const qsizetype row = MIDI::MIDINamesSources.indexOf(QLatin1Char(' ') + portName);
        ASSERT_GE(row, 0) << MIDI::MIDINamesSources.join(QStringLiteral(" | ")).toStdString();
        d->PopupMenuIn->setCurrentIndex(static_cast<int>(row) + 1);
        click(d->pbOK);
    }

    JackServer server;
};

// A source chosen earlier and present when the console starts feeds it at
// once, without Configure MIDI being opened.
TEST_F(MidiKeepsWorking, TheStoredSourceIsConnectedAtStartUp)
{
    JackSender keys(QStringLiteral("tv_keys"));
    ASSERT_TRUE(keys.ok());
    start(ref("tv_keys:out"), {"5,90 3C"});
    EXPECT_TRUE(tv::eventually([&keys] { return keys.isConnectedTo(kInputPort); }));
    ASSERT_TRUE(reaches(keys, QByteArray("\xB0\x7F\x00", 3)));
    EXPECT_FALSE(WinConfigMIDI::exists());

    ASSERT_TRUE(sendAndSettle(keys, {QByteArray("\x90\x3C\x7F", 3)}));
    EXPECT_TRUE(Module1::inBlackout);
    EXPECT_EQ(MIDI::MIDIinput, ref("tv_keys:out"));
}

// Unplugged and plugged in again: the ports go and come back under the same
// name, and the chosen source feeds the console again by itself.
TEST_F(MidiKeepsWorking, AChosenSourceThatComesBackIsConnectedAgain)
{
    auto keys = std::make_unique<JackSender>(QStringLiteral("tv_keys"));
    ASSERT_TRUE(keys->ok());
    start(0, {"5,90 3C"});
    chooseInput(QStringLiteral("tv_keys:out"));
    ASSERT_TRUE(reaches(*keys, QByteArray("\xB0\x7F\x00", 3)));

    for (int replug = 0; replug < 2; ++replug) {
        SCOPED_TRACE(replug);
        keys.reset();
        ASSERT_TRUE(tv::eventually([this] { return !server.midiPorts(true).contains(QStringLiteral("tv_keys:out")); }));
        keys = std::make_unique<JackSender>(QStringLiteral("tv_keys"));
        ASSERT_TRUE(keys->ok());
        EXPECT_TRUE(tv::eventually([&keys] { return keys->isConnectedTo(kInputPort); }));
        ASSERT_TRUE(reaches(*keys, QByteArray("\xB0\x7F\x00", 3)));
        ASSERT_TRUE(sendAndSettle(*keys, {QByteArray("\x90\x3C\x7F", 3)}));
        EXPECT_EQ(Module1::inBlackout, replug == 0); // Blackout toggles once per note
    }
}

// jackd stops and starts again under its name: the console says so once in
// the last-command line, builds its client, ports and destination again when
// the server is back, and connects the chosen source again.
TEST_F(MidiKeepsWorking, AServerThatComesBackGetsTheClientPortsAndConnectionAgain)
{
    auto keys = std::make_unique<JackSender>(QStringLiteral("tv_keys"));
    ASSERT_TRUE(keys->ok());
    start(0, {"5,90 3C"});
    chooseInput(QStringLiteral("tv_keys:out"));
    ASSERT_TRUE(reaches(*keys, QByteArray("\xB0\x7F\x00", 3)));
    const int client = MIDI::MIDIClientRef;
    const int inPort = MIDI::MIDIInPortRef;
    const int destination = MIDI::MIDIvirtualDestEndPoint;

    server.halt();
    keys.reset();
    EXPECT_TRUE(tv::eventually([this] { return win()->lblLastCmd->text() == QStringLiteral("MIDI server lost - retrying"); }));
    EXPECT_TRUE(dialogs->messages().isEmpty()) << "no modal box";
    // The operator goes on with the console meanwhile.
    typeKeys(win(), QStringLiteral("1@5\r"));
    EXPECT_EQ(win()->lblLastCmd->text(), QStringLiteral("1 @ 50"));

    ASSERT_TRUE(server.restart());
    EXPECT_TRUE(tv::eventually([this] { return win()->lblLastCmd->text() == QStringLiteral("MIDI server back"); }, 8000));
    const QStringList inputs = server.midiPorts(false);
    EXPECT_TRUE(inputs.contains(kDestination));
    EXPECT_TRUE(inputs.contains(kInputPort));
    // The same references as before: a stored choice still names them.
    EXPECT_EQ(MIDI::MIDIClientRef, client);
    EXPECT_EQ(MIDI::MIDIInPortRef, inPort);
    EXPECT_EQ(MIDI::MIDIvirtualDestEndPoint, destination);
    EXPECT_TRUE(MIDI::MIDIactive);

    // The controller's program starts again after the server: its source is
    // connected again, and its notes run their actions.
    keys = std::make_unique<JackSender>(QStringLiteral("tv_keys"));
    ASSERT_TRUE(keys->ok());
    EXPECT_TRUE(tv::eventually([&keys] { return keys->isConnectedTo(kInputPort); }));
    ASSERT_TRUE(reaches(*keys, QByteArray("\xB0\x7F\x00", 3)));
    ASSERT_TRUE(sendAndSettle(*keys, {QByteArray("\x90\x3C\x7F", 3)}));
    EXPECT_TRUE(Module1::inBlackout);

    // Other programs reach the destination again.
    JackSender other(QStringLiteral("tv_other"));
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(other.connectTo(kDestination));
    ASSERT_TRUE(reaches(other, QByteArray("\xB0\x7F\x02", 3)));
}

// Two sources feed the console; one's system-exclusive message is cut short
// by the other's note, or never ended at all. The notes still run.
TEST_F(MidiKeepsWorking, ACutSystemExclusiveMessageLosesNoLaterNote)
{
    start(0, {"5,90 3C", "0,90 3D"});
    JackSender a(QStringLiteral("tv_a")), b(QStringLiteral("tv_b"));
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_TRUE(a.connectTo(kDestination));
    ASSERT_TRUE(b.connectTo(kDestination));
    ASSERT_TRUE(reaches(a, QByteArray("\xB0\x7F\x00", 3)));
    ASSERT_TRUE(reaches(b, QByteArray("\xB0\x7F\x00", 3)));

    a.send(QByteArray("\xF0\x7E\x01\x02", 4));
    ASSERT_TRUE(a.flush());
    b.send(QByteArray("\x90\x3C\x7F", 3));
    ASSERT_TRUE(b.flush());
    a.send(QByteArray("\x03\x04\xF7", 3));
    EXPECT_TRUE(tv::eventually([] { return Module1::inBlackout; }, 3000));

    // A message that never ends holds nothing up either.
    a.send(QByteArray("\xF0\x7E\x01", 3));
    ASSERT_TRUE(a.flush());
    b.send(QByteArray("\x90\x3D\x7F", 3));
    EXPECT_TRUE(tv::eventually([this] { return win()->Timer1->isActive(); }, 3000));
    EXPECT_EQ(win()->lblLastCmd->text(), QStringLiteral("MIDI: 90 3D 7F"));
}

// The controller is wired to "Corradel" and also chosen as the input (OK
// without touching Input takes the first source): each message acts once.
TEST_F(MidiKeepsWorking, AControllerWiredTwiceDeliversEachMessageOnce)
{
    start(0, {"15,90 3C", "5,90 3D"}); // the key "1", Blackout
    JackSender keys(QStringLiteral("tv_keys"));
    ASSERT_TRUE(keys.ok());
    ASSERT_TRUE(keys.connectTo(kDestination));
    ASSERT_TRUE(reaches(keys, QByteArray("\xB0\x7F\x00", 3)));
    WinConfigMIDI* d = WinConfigMIDI::instance();
    ASSERT_EQ(MIDI::MIDINamesSources.value(0), QStringLiteral(" tv_keys:out"));
    click(d->pbOK);
    EXPECT_EQ(MIDI::MIDIinput, ref("tv_keys:out"));

    // The wire into the input port is not kept: the destination delivers.
    EXPECT_TRUE(tv::eventually([&keys] { return !keys.isConnectedTo(kInputPort); }, 3000));
    EXPECT_TRUE(keys.isConnectedTo(kDestination));
    ASSERT_TRUE(reaches(keys, QByteArray("\xB0\x7F\x00", 3)));

    ASSERT_TRUE(sendAndSettle(keys, {QByteArray("\x90\x3C\x7F", 3), QByteArray("\x90\x3D\x7F", 3)}));
    EXPECT_EQ(win()->lblCommand->text(), QStringLiteral("1"));
    EXPECT_TRUE(Module1::inBlackout);

    // Unwired from "Corradel", the chosen source feeds the input port again,
    // still once.
    ASSERT_TRUE(keys.disconnectFrom(kDestination));
    EXPECT_TRUE(tv::eventually([&keys] { return keys.isConnectedTo(kInputPort); }, 3000));
    ASSERT_TRUE(reaches(keys, QByteArray("\xB0\x7F\x00", 3)));
    ASSERT_TRUE(sendAndSettle(keys, {QByteArray("\x90\x3D\x7F", 3)}));
    EXPECT_FALSE(Module1::inBlackout);

    // Wired from outside to both ports: still once.
    ASSERT_TRUE(keys.connectTo(kDestination));
    EXPECT_TRUE(tv::eventually([&keys] { return !keys.isConnectedTo(kInputPort) && keys.isConnectedTo(kDestination); }, 3000));
    ASSERT_TRUE(reaches(keys, QByteArray("\xB0\x7F\x00", 3)));
    ASSERT_TRUE(sendAndSettle(keys, {QByteArray("\x90\x3D\x7F", 3)}));
    EXPECT_TRUE(Module1::inBlackout);
}

} // namespace

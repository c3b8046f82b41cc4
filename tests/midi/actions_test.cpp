// MIDI actions: framed MIDI strings, handed to the dispatch as the poll
// hands them, drive the console; checked on its faders, labels and the
// frames the emulated DMX interface receives.
#include "console_fixture.h"

#include "console/win_main.h"
#include "cuelist/win_cuelist.h"
#include "cuelist/win_newcue.h"
#include "midi/midi.h"
#include "model/midi_action_table.h"
#include "platform/framework/listbox.h"
#include "showdata/module1_routines.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <functional>
#include <string>
#include <vector>

namespace {

// Drives the dispatch directly: a test puts keys into the map with map(), hands over one whole
// message with midi(), and reads the result straight after. Tests of ignored messages compare a
// state() taken before with one taken after, and then check that sent() is empty.
class MidiAction : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        // Empties the record of what start-up sent, so the frame counts and the empty checks in
        // the tests cover their own messages only.
        sent();
    }

    // The key is the first five characters of a message, so "B0 01" answers "B0 01 7F" and the
    // last byte is the value. The action is a QVariant because the map may hold a number or, from
    // the configuration file, text.
    static void map(const QString& key, const QVariant& action) { Module1::MIDIdict.insert(key, action); }
    static void midi(const QString& s) { MIDI::processMIDI(s); }
    // The sliders run upside down: position 0 is level 100. Channels count from 1 and Slider1 from
    // 0, so channel 24 is Slider1[23].
    int faderLevel(int channel) const { return 100 - win()->Slider1[channel - 1]->value(); }

    // Everything an action can change, apart from the last-command label.
    std::vector<std::string> state() const
    {
        // lblLastCmd stays out because an ignored message is still shown there; with it, no before
        // and after could be equal.
        WinMain* w = win();
        QStringList out;
        for (QSlider* s : w->Slider1) out << QString::number(s->value());
        out << QString::number(w->slXfader->value()) << QString::number(w->slGrandMaster->value())
            << w->lblCommand->text() << w->lblFadeTime->text() << w->lblNextCue->text()
            << w->lblCurrCue->text() << w->lblLiveBlind->text() << cueList()->lblStatus->text()
            << QString::number(cueList()->ListBox1->ListIndex()) << QString::number(w->Timer1->isActive())
            << QString::number(Module1::liveMode) << QString::number(Module1::inBlackout)
            << QString::number(Module1::currentCueIndex) << QString::number(winNewCue::exists());
        std::vector<std::string> texts;
        for (const QString& t : out) texts.push_back(t.toStdString());
        return texts;
    }

    // Cues 2 and 4 after the new show's "1 Blackout", the cursor on cue 2.
    void addCues()
    {
        // Cue 2 lights channels 1 and 2, cue 4 only channel 3, so channels 1 and 3 of a frame tell
        // which cue is on. List index 1 is cue 2, since "1 Blackout" holds index 0.
        addCue("2", "Wash", "0", "", {100, 100});
        addCue("4", "Spot", "0", "", {0, 0, 100});
        cueList()->ListBox1->SetListIndex(1);
    }
};

TEST_F(MidiAction, ActionNamesAreNumberedByAction)
{
    // The table is still empty after the console has started, so code that reads action names has
    // to call populateActions() first.
    EXPECT_TRUE(Module1::actions.isEmpty());
    Module1::populateActions();
    Module1::populateActions(); // rebuilt whole, never appended to
    ASSERT_EQ(Module1::actions.size(), 58);
    const struct {
        int index;
        const char* name;
    } names[] = {
        {0, "Go"},
        {1, "Go <Cue Num as MIDI value>"},
        {2, "Back"},
        {3, "Load Next"},
        {4, "Load Prev"},
        {5, "Blackout"},
        {6, "Full"},
        {7, "Out"},
        {8, "Live"},
        {9, "Blind"},
        {10, "To Live"},
        {11, "To Blind"},
        {12, "Time <sec as MIDI value>"},
        {13, "Record <Cue Num as MIDI value>"},
        {24, ". [decimal point]"},
        {25, "@ [At]"},
        {26, "+ [And]"},
        {27, "- [Except]"},
        {28, "/ [Thru]"},
        {29, "F [Full]"},
        {30, "G key [Go]"},
        {31, "[enter key]"},
        {32, "X Fader"},
        {33, "Grand Master"},
    };
    for (const auto& n : names) EXPECT_EQ(Module1::actions[n.index], n.name) << n.index;
    // Digit d is action 14 + d, so "5" is action 19. Faders follow the same pattern from 33 + f:
    // Fader1 is 34 and Fader24 is 57, the last of the 58.
    for (int d = 0; d <= 9; ++d) EXPECT_EQ(Module1::actions[14 + d], QString::number(d));
    for (int f = 1; f <= 24; ++f) EXPECT_EQ(Module1::actions[33 + f], QStringLiteral("Fader%1").arg(f));
    // The names list is the action table's, entry by entry.
    for (const MIDI::MidiAction& action : MIDI::kMidiActions)
        EXPECT_EQ(Module1::actions[action.number], action.name) << action.number;
}

TEST_F(MidiAction, EachFaderActionMovesItsOwnFader)
{
    int fader = 0;
    for (const MIDI::MidiAction& action : MIDI::kMidiActions) {
        if (action.kind != MIDI::ActionKind::Fader) continue;
        ++fader;
        SCOPED_TRACE(testing::Message() << "action " << action.number);
        EXPECT_EQ(action.number, 33 + fader);
        // Only the action under test may answer B0 01, so the entry of the pass before goes first.
        Module1::MIDIdict.clear();
        map("B0 01", action.number);
        midi("B0 01 7F");
        for (int c = 1; c <= 24; ++c) EXPECT_EQ(faderLevel(c), c == fader ? 100 : 0) << "fader " << c;
        // Puts the fader back to 0; the next pass expects all faders but its own to be there.
        midi("B0 01 00");
        EXPECT_EQ(faderLevel(fader), 0);
    }
    // Without this count a table with fader entries missing would pass, as the loop would just
    // skip them.
    EXPECT_EQ(fader, 24);
}

TEST_F(MidiAction, FaderActionsSetThePositionForTheValue)
{
    map("B0 10", 32);
    map("B0 07", 33);
    map("B0 01", 34);
    map("B0 18", 57);
    const struct {
        const char* message;
        std::function<QSlider*(WinMain*)> slider;
        int position;
    } cases[] = {
        // Crossfader, 0..255: 127 is a complete crossfade, 0 the live end.
        {"B0 10 40", [](WinMain* w) { return w->slXfader; }, 126},
        {"B0 10 64", [](WinMain* w) { return w->slXfader; }, 54},
        {"B0 10 7F", [](WinMain* w) { return w->slXfader; }, 0},
        {"B0 10 00", [](WinMain* w) { return w->slXfader; }, 255},
        // Grand master, 0..100 with 0 full.
        {"B0 07 7F", [](WinMain* w) { return w->slGrandMaster; }, 0},
        {"B0 07 00", [](WinMain* w) { return w->slGrandMaster; }, 100},
        // Channel faders: the position is 100 - level; fractions go toward zero.
        {"B0 01 7F", [](WinMain* w) { return w->Slider1[0]; }, 0},
        {"B0 01 64", [](WinMain* w) { return w->Slider1[0]; }, 21},
        {"B0 01 40", [](WinMain* w) { return w->Slider1[0]; }, 49},
        {"B0 01 00", [](WinMain* w) { return w->Slider1[0]; }, 100},
        {"B0 18 7F", [](WinMain* w) { return w->Slider1[23]; }, 0},
        {"B0 18 01", [](WinMain* w) { return w->Slider1[23]; }, 99},
    };
    // Value 64 on the crossfader: 255 - 64 * 255 / 127 is 126.5, cut to 126. Value 100 on a
    // channel fader: 100 - 100 * 100 / 127 is 21.3, cut to 21, which is level 79. Cutting the
    // position thus rounds the level up, and value 1 already gives level 1.
    for (const auto& c : cases) {
        midi(c.message);
        EXPECT_EQ(c.slider(win())->value(), c.position) << c.message;
        EXPECT_EQ(win()->lblLastCmd->text(), QStringLiteral("MIDI: ") + c.message);
    }
    // The faders ran their own change handling: levels and level labels.
    EXPECT_EQ(Module1::chanLevel[1], 0);
    // The last message for channel 24 had the value 01, position 99. chanLevel counts channels
    // from 1, the label array below from 0.
    EXPECT_EQ(Module1::chanLevel[24], 1);
    EXPECT_EQ(win()->SliderLabel1[23]->text(), "1");
}

TEST_F(MidiAction, RemoteFadersReachTheInterface)
{
    map("B0 01", 34);
    map("B0 07", 33);
    map("B0 10", 32);
    // Level 79 goes out as 79 * 255 / 100 = 201.45, sent as 201. Byte 0 of a frame is channel 1.
    midi("B0 01 64"); // level 79
    auto f = frames();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0][0], 201);
    EXPECT_EQ(win()->SliderLabel1[0]->text(), "79");

    midi("B0 01 7F");
    midi("B0 07 00"); // grand master at zero output
    f = frames();
    // One frame for each message: the first has the channel at full, the second the same channel
    // under a closed grand master.
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0][0], 255);
    EXPECT_EQ(f[1][0], 0);

    midi("B0 07 7F");
    midi("B0 10 7F"); // crossfaded to the blind levels, which are all 0
    f = frames();
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0][0], 255);
    EXPECT_EQ(f[1][0], 0);
}

TEST_F(MidiAction, ARemoteFaderMovesItsGroupLikeTheOperator)
{
    // chanLabel counts from 0, so these clicks select channels 2 and 5. Fader 1 is not clicked,
    // yet moving it takes both along.
    click(win()->chanLabel[1]);
    click(win()->chanLabel[4]);
    map("B0 01", 34);
    midi("B0 01 7F");
    EXPECT_EQ(faderLevel(1), 100);
    EXPECT_EQ(faderLevel(2), 100);
    EXPECT_EQ(faderLevel(5), 100);
    EXPECT_EQ(faderLevel(3), 0);
    const auto f = frames();
    // Three faders moved but one frame went out, already holding the new levels of the whole
    // group.
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0][1], 255);
    EXPECT_EQ(f[0][4], 255);
    // The gates are left as they were.
    EXPECT_TRUE(Module1::enableFaders);
    EXPECT_TRUE(Module1::enableXfader);
}

TEST_F(MidiAction, AValueAbove127MovesNoSlider)
{
    map("B0 10", 32);
    map("B0 07", 33);
    map("B0 01", 34);
    map("B0 18", 57);
    // Parks fader 1 at position 49, away from both ends, so a wrong move either way would show in
    // state(). Its frame is then dropped.
    midi("B0 01 40");
    sent();
    const auto before = state();
    // 80 is 128, the first value past the MIDI data range. Such values are refused, not held at
    // the end of the slider's travel.
    for (const char* message : {"B0 10 80", "B0 10 FF", "B0 07 F8", "B0 01 80", "B0 01 FF", "B0 18 C0"}) {
        midi(message);
        EXPECT_EQ(state(), before) << message;
        EXPECT_EQ(win()->lblLastCmd->text(), QStringLiteral("MIDI: ") + message);
    }
    EXPECT_TRUE(sent().empty());
}

TEST_F(MidiAction, UnmappedKeysAndBadMapValuesOnlyShowTheMessage)
{
    addCues();
    map("90 3C", 0);
    // 58 is the first number past the last action, 57. The entries after it try other numbers out
    // of range, one too large for an int, and texts that are not plain action numbers.
    map("B0 20", 58);
    map("B0 21", 100);
    map("B0 22", -1);
    map("B0 23", 1e12);
    map("B0 24", QStringLiteral("58"));
    map("B0 25", QStringLiteral("Go"));   // no number: not action 0
    map("B0 26", QString());
    map("B0 27", QStringLiteral(" 5"));
    map("B0 28", QVariant());
    // The fade time takes any value, 0 included, so it would reveal a badly read one: "+F" taken
    // as hex would set 15.
    map("B0 12", 12);
    const auto before = state();
    const char* messages[] = {
        "80 3C 40", // the note off of a mapped note on: another key
        "90 3D 7F", "B0 20 7F", "B0 21 7F", "B0 22 7F", "B0 23 7F", "B0 24 7F", "B0 25 7F",
        "B0 26 7F", "B0 27 7F", "B0 28 7F",
        // Strings the framing never makes.
        "", "9", "90", "90 3C 7", "90 3C zz", "90 3C -1", "B0 12 zz", "B0 12 +F",
    };
    for (const char* message : messages) {
        midi(message);
        EXPECT_EQ(state(), before) << message;
        EXPECT_EQ(win()->lblLastCmd->text(), QStringLiteral("MIDI: ") + message);
    }
    EXPECT_TRUE(sent().empty());
}

TEST_F(MidiAction, TriggerActionsIgnoreTheValueZero)
{
    // The cues give a trigger that fires by mistake something to load or run.
    addCues();
    win()->doCommand("1"); // half a command: a key or Enter would change it
    const auto before = state();
    int triggers = 0;
    for (const MIDI::MidiAction& action : MIDI::kMidiActions) {
        // The fade time and the sliders take 0 too.
        if (action.kind != MIDI::ActionKind::Trigger && action.kind != MIDI::ActionKind::Key) continue;
        // A note on with velocity 0 is MIDI's other form of note off. If it counted, releasing a
        // key would run its action a second time.
        ++triggers;
        Module1::MIDIdict.clear();
        map("90 3C", action.number);
        midi("90 3C 00");
        EXPECT_EQ(state(), before) << "action " << action.number;
        EXPECT_EQ(win()->lblLastCmd->text(), "MIDI: 90 3C 00");
    }
    // Actions 0..31 are 32 entries; leaving out action 12 makes 31. The count also shows that the
    // loop did not skip the table.
    EXPECT_EQ(triggers, 31); // actions 0..31 but the fade time
    // A program change to program 0.
    Module1::MIDIdict.clear();
    // A program change has no third byte, so the program number is both part of the key and the
    // value. Program 0 is therefore ignored like velocity 0.
    map("C0 00", 1);
    midi("C0 00");
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(winNewCue::exists());
}

TEST_F(MidiAction, CueActionsStepAndGo)
{
    addCues();
    map("90 3C", 3);  // Load Next
    map("90 3D", 0);  // Go
    map("90 3E", 4);  // Load Prev
    map("90 3F", 2);  // Back
    map("C0 04", 1);  // Go to the cue numbered by the program
    // Load Next steps from this index, so starting at 0 makes cue 2 the one loaded.
    Module1::currentCueIndex = 0;

    midi("90 3C 7F");
    EXPECT_EQ(win()->lblNextCue->text(), "2 Wash");
    // Loading only prepares the cue; the timer that runs the fade starts with Go.
    EXPECT_FALSE(win()->Timer1->isActive());
    midi("90 3D 01"); // any velocity above 0
    EXPECT_TRUE(win()->Timer1->isActive());
    tick();
    auto f = frames();
    ASSERT_FALSE(f.empty());
    // After one tick the last frame holds cue 2's final levels: channel 1 full, channel 3 dark.
    EXPECT_EQ(f.back()[0], 255);
    EXPECT_EQ(f.back()[2], 0);

    midi("C0 04");
    // Program 4 is matched with the cue number, not the row: cue 4 sits at index 2.
    EXPECT_EQ(Module1::currentCueIndex, 2);
    EXPECT_TRUE(win()->Timer1->isActive());
    tick();
    f = frames();
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(f.back()[0], 0);
    EXPECT_EQ(f.back()[2], 255);

    // Set by hand so that the steps back start from cue 4 whatever the run before left here.
    Module1::currentCueIndex = 2;
    midi("90 3E 7F");
    EXPECT_EQ(Module1::currentCueIndex, 1);
    EXPECT_EQ(win()->lblNextCue->text(), "Wash");
    // F8 is 248. A trigger asks only for a value above 0, unlike the sliders, which refuse
    // anything over 127.
    midi("90 3F F8"); // a real-time byte taken as the velocity still triggers
    EXPECT_EQ(Module1::currentCueIndex, 0);
    EXPECT_EQ(win()->lblNextCue->text(), "Blackout");
    EXPECT_TRUE(win()->Timer1->isActive());
}

TEST_F(MidiAction, ModeAndCueListActions)
{
    addCues();
    // The order matters, as the cases share one console. Full sets the levels that the first
    // Blackout takes away and the second brings back, and Blind must come before To Blind for the
    // faders to show the loaded cue.
    const struct {
        int action;
        const char* message;
        std::function<void()> check;
    } cases[] = {
        {6, "90 3C 7F", [this] { for (int c = 1; c <= 24; ++c) EXPECT_EQ(faderLevel(c), 100) << c; }},
        {5, "90 3C 7F", [this] { EXPECT_TRUE(Module1::inBlackout); EXPECT_EQ(faderLevel(1), 0); }},
        {5, "90 3C 40", [this] { EXPECT_FALSE(Module1::inBlackout); EXPECT_EQ(faderLevel(1), 100); }},
        {7, "90 3C 7F", [this] { for (int c = 1; c <= 24; ++c) EXPECT_EQ(faderLevel(c), 0) << c; }},
        {9, "90 3C 7F", [this] { EXPECT_EQ(Module1::liveMode, 0); EXPECT_EQ(win()->lblLiveBlind->text(), "Blind"); }},
        {11, "90 3C 7F", [this] {
             EXPECT_EQ(cueList()->lblStatus->text(), "Cue: 2 Wash loaded into Blind.");
             EXPECT_EQ(faderLevel(1), 100); // the faders show blind
         }},
        {8, "90 3C 7F", [this] { EXPECT_EQ(Module1::liveMode, 1); EXPECT_EQ(win()->lblLiveBlind->text(), "Live"); }},
        {10, "90 3C 7F", [this] {
             EXPECT_EQ(cueList()->lblStatus->text(), "Cue: 2 Wash loaded into Live.");
             EXPECT_EQ(faderLevel(2), 100);
         }},
        {12, "B0 14 05", [this] { EXPECT_EQ(win()->lblFadeTime->text(), "5"); }},
        {12, "B0 14 00", [this] { EXPECT_EQ(win()->lblFadeTime->text(), "0"); }},
        {13, "90 3C 07", [] {
             // The assertion leaves only this lambda, which keeps instance() from being used when
             // no window was opened.
             ASSERT_TRUE(winNewCue::exists());
             EXPECT_TRUE(winNewCue::instance()->isVisible());
             EXPECT_EQ(winNewCue::instance()->txtCueNum->text(), "7");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.action << ", " << c.message);
        Module1::MIDIdict.clear();
        // The first five characters of the message are its key: "B0 14 05" is mapped under "B0
        // 14".
        map(QString::fromLatin1(c.message).left(5), c.action);
        midi(c.message);
        c.check();
    }
}

TEST_F(MidiAction, KeyActionsTypeOnTheCommandLine)
{
    // One note per key action, from 90 30 up: "0".."9", ".", "@", "+", "-", "/", "F", "G", Enter.
    int note = 0x30;
    for (const MIDI::MidiAction& action : MIDI::kMidiActions) {
        if (action.kind != MIDI::ActionKind::Key) continue;
        // arg() writes hex digits in lower case; toUpper() makes the key match the messages, such
        // as "90 3A".
        map(QStringLiteral("90 %1").arg(note++, 2, 16, QLatin1Char('0')).toUpper(), action.number);
    }
    // Ten digits and eight other keys. The notes pressed below rely on this numbering, so a
    // different count stops the test.
    ASSERT_EQ(note, 0x30 + 18);
    const auto press = [](const char* notes) {
        for (const QString& note : QString::fromLatin1(notes).split(' ')) midi("90 " + note + " 7F");
    };
    press("32 3E 34 3B 35"); // 2 / 4 @ 5
    EXPECT_EQ(win()->lblCommand->text(), "2/4 @ 5");
    press("41"); // Enter
    EXPECT_EQ(faderLevel(1), 0);
    // A single digit after @ means tens: 5 sets level 50, and the report below spells it out.
    EXPECT_EQ(faderLevel(2), 50);
    EXPECT_EQ(faderLevel(4), 50);
    EXPECT_EQ(faderLevel(5), 0);
    EXPECT_EQ(win()->lblLastCmd->text(), "2/4 @ 50"); // the command line's own report
    auto f = frames();
    ASSERT_FALSE(f.empty());
    // Level 50 is 127.5 of 255, sent as 128. Bytes 1 and 3 are channels 2 and 4.
    EXPECT_EQ(f.back()[1], 128);
    EXPECT_EQ(f.back()[3], 128);

    press("37 3B 3F 41"); // 7 @ F Enter
    EXPECT_EQ(faderLevel(7), 100);

    press("31 3C 33 3D 3A 35"); // 1 + 3 - . 5
    EXPECT_EQ(win()->lblCommand->text(), "1+3-.5");
    // Ends this line, so the 4 pressed next begins a new command.
    press("41");

    addCues();
    // G runs the command by itself, with no Enter after it.
    press("34 40"); // 4 G: go to cue 4
    EXPECT_EQ(win()->lblNextCue->text(), "4 Spot");
    EXPECT_TRUE(win()->Timer1->isActive());
}

class MidiActionFromConfig : public MidiAction {
protected:
    // The console must not start in SetUp(): a test first writes the file it is to read. The start
    // then sends after SetUp() has emptied the record, so tests that need it empty call sent()
    // again.
    MidiActionFromConfig() { startInSetUp = false; }
};

TEST_F(MidiActionFromConfig, MapValuesReadAsTextWork)
{
    // Six fixed lines come first, then one "action,key" line for each mapping. MIDI is off here,
    // which does not matter to messages handed straight to the dispatch.
    writeConfigFile({"0", "", "", "0 MIDIenabled", "0", "0", "34,B0 01", "0,90 3C", "Go,90 3D", "33,B0 07"});
    startConsole();
    sent();
    // The value stays the text "34" in the map; it is read as a number when the message arrives.
    ASSERT_EQ(Module1::MIDIdict.value("B0 01"), QVariant(QStringLiteral("34")));
    midi("B0 01 7F");
    EXPECT_EQ(faderLevel(1), 100);
    midi("90 3D 7F");
    EXPECT_FALSE(win()->Timer1->isActive());
    midi("90 3C 7F");
    EXPECT_TRUE(win()->Timer1->isActive());
    midi("B0 07 00");
    EXPECT_EQ(win()->slGrandMaster->value(), 100);
}

// A stored action number is read whole: a fraction is not cut down to the
// action below it, and a number outside 0..57 names none.
TEST_F(MidiActionFromConfig, OnlyWholeActionNumbersOfTheFileMapAKey)
{
    // Cut to whole numbers, -0.5 and 0.9 would both be 0, Go, and 5.5 would be 5, Blackout. The
    // last line is a good mapping, which shows that the bad ones before it do not stop the
    // reading.
    writeConfigFile({"0", "", "", "0 MIDIenabled", "0", "0", "-0.5,90 3C", "0.9,90 3D", "5.5,90 3E", "58,90 3F",
                     "-1,90 40", "5,90 41"});
    startConsole();
    sent();
    const auto before = state();
    for (const char* s : {"90 3C 7F", "90 3D 7F", "90 3E 7F", "90 3F 7F", "90 40 7F"}) {
        midi(QString::fromLatin1(s));
        EXPECT_EQ(state(), before) << s;
        EXPECT_EQ(win()->lblLastCmd->text(), QStringLiteral("MIDI: ") + QString::fromLatin1(s));
    }
    midi("90 41 7F"); // 5: Blackout
    EXPECT_TRUE(Module1::inBlackout);
}

TEST_F(MidiActionFromConfig, KeysWrittenInLowerCaseStillMatch)
{
    // The stored key has a small c while the message brings "3C", so the match cannot depend on
    // letter case.
    writeConfigFile({"0", "", "", "0 MIDIenabled", "0", "0", "0,90 3c"});
    startConsole();
    midi("90 3C 7F");
    EXPECT_TRUE(win()->Timer1->isActive());
}

} // namespace

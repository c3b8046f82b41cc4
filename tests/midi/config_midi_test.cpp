// The Configure MIDI dialog as the operator uses it: keys typed into the
// list or learned from the last message, the MIDI checkbox, the input and
// output choices, OK writing the configuration file, Cancel and the close box.
// The endpoint lists come from the MIDI system; without a JACK server they
// are empty, which is the case these tests open the dialog in.
#include "console_fixture.h"
#include "jack_fixture.h"

#include "console/win_main.h"
#include "midi/midi.h"
#include "midi/win_config_midi.h"
#include "platform/framework/listbox.h"
#include "showdata/module1_routines.h"
#include "wait.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <functional>
#include <memory>

namespace {

class ConfigMidi : public ConsoleTest {
protected:
    // Created (and shown) on first use, as the menu item does. A shown
    // dialog is made the active window, as the operator's click would, so
    // that focus moves (which end a running edit) happen as on a desktop.
    static WinConfigMIDI* dialog()
    {
        WinConfigMIDI* d = WinConfigMIDI::instance();
        if (d->isVisible() && !d->isActiveWindow()) {
            d->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(d, 2000));
        }
        return d;
    }
    static fw::ListBox* list() { return dialog()->ListBox1; }

    // Clicks cell (row, column); returns the editor it opened, if any.
    static QLineEdit* clickCell(int row, int column)
    {
        const QModelIndex index = list()->model()->index(row, column);
        list()->scrollTo(index);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(index).center());
        return qobject_cast<QLineEdit*>(list()->indexWidget(list()->model()->index(row, 1)));
    }

    // Replaces the key of action `row`, clicking the cell in `column`.
    static void typeKey(int row, const QString& key, bool pressReturn = true, int column = 1)
    {
        QLineEdit* editor = clickCell(row, column);
        ASSERT_NE(editor, nullptr) << "no editor on row " << row;
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, key);
        if (pressReturn) QTest::keyClick(editor, Qt::Key_Return);
    }

    QStringList configLines() const
    {
        QFile f(configPath());
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }
    QSet<QString> mapLines() const
    {
        const QStringList lines = configLines();
        return QSet<QString>(lines.begin() + std::min<qsizetype>(6, lines.size()), lines.end());
    }
    static QHash<QString, int> map()
    {
        QHash<QString, int> out;
        for (auto it = Module1::MIDIdict.cbegin(); it != Module1::MIDIdict.cend(); ++it)
            out.insert(it.key(), it.value().toInt());
        return out;
    }
    static QStringList popupRows(const QComboBox* popup)
    {
        QStringList rows;
        for (int i = 0; i < popup->count(); ++i) rows << popup->itemText(i);
        return rows;
    }
};

// Starts the console from a configuration file the test writes.
class ConfigMidiFromFile : public ConfigMidi {
protected:
    ConfigMidiFromFile() { startInSetUp = false; }
};

TEST_F(ConfigMidi, OpensWithTheControlsAndOneRowPerAction)
{
    WinConfigMIDI* d = WinConfigMIDI::instance();
    EXPECT_TRUE(d->isVisible()); // visible from its creation
    EXPECT_EQ(d->windowTitle(), "Configure MIDI");
    EXPECT_EQ(d->size(), QSize(300, 300));
    EXPECT_EQ(d->minimumSize(), d->maximumSize());
    EXPECT_FALSE(d->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(d->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(d->windowFlags() & Qt::WindowCloseButtonHint);

    const struct {
        const char* name;
        QRect geometry;
        const char* text;
    } controls[] = {
        {"ckbEnableMIDI", {38, 8, 131, 13}, "Enable MIDI"},
        {"StaticText1", {17, 33, 35, 16}, "Input"},
        {"PopupMenuIn", {58, 31, 234, 16}, nullptr},
        {"StaticText2", {10, 55, 42, 16}, "Output"},
        {"PopupMenuOut", {58, 53, 234, 18}, nullptr},
        {"ListBox1", {20, 81, 262, 157}, nullptr},
        {"StaticText3", {20, 242, 262, 23},
         "MIDI string must be 5 characters - two 2 digit hex numbers separated by a space"},
        {"btnLearn", {20, 266, 96, 19}, "Paste MIDI str"},
        {"pbCancel", {127, 266, 72, 17}, "Cancel"},
        {"pbOK", {211, 266, 71, 19}, "OK"},
    };
    for (const auto& c : controls) {
        auto* w = d->findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->geometry(), c.geometry) << c.name;
        EXPECT_EQ(w->font().pixelSize(), QString(c.name) == "StaticText3" ? 9 : 11) << c.name;
        if (!c.text) continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            EXPECT_EQ(label->text(), c.text);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            EXPECT_EQ(button->text(), c.text);
        } else {
            ADD_FAILURE() << c.name << " has no text";
        }
    }
    EXPECT_EQ(d->StaticText1->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(d->StaticText2->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_TRUE(d->pbOK->isDefault());
    EXPECT_FALSE(d->ckbEnableMIDI->isChecked());

    fw::ListBox* l = d->ListBox1;
    EXPECT_EQ(l->ColumnCount(), 2);
    EXPECT_TRUE(l->horizontalHeader()->isVisible());
    EXPECT_EQ(l->Heading(0), "Action");
    EXPECT_EQ(l->Heading(1), "MIDI string");
    EXPECT_EQ(l->ColumnWidthOf(0), 140);
    EXPECT_EQ(l->ColumnWidthOf(1), 70);
    ASSERT_EQ(l->ListCount(), 58);
    ASSERT_EQ(Module1::actions.size(), 58);
    for (int r = 0; r < 58; ++r) {
        EXPECT_EQ(l->Cell(r, 0), Module1::actions[r]) << r;
        EXPECT_EQ(l->Cell(r, 1), "") << r;
    }
    EXPECT_EQ(l->Cell(31, 0), "[enter key]");
    EXPECT_EQ(l->Cell(57, 0), "Fader24");

    // The pop-ups list "-none-" and then the endpoint lists just rebuilt.
    EXPECT_EQ(popupRows(d->PopupMenuIn), QStringList{"-none-"} + MIDI::MIDINamesSources);
    EXPECT_EQ(popupRows(d->PopupMenuOut), QStringList{"-none-"} + MIDI::MIDINamesDests);
    EXPECT_EQ(MIDI::MIDINamesSources.size(), MIDI::MIDIEndpointRefSource.size());
    EXPECT_EQ(MIDI::MIDINamesDests.size(), MIDI::MIDIEndpointRefDest.size());
    EXPECT_EQ(d->PopupMenuOut->currentIndex(), 0);
    if (MIDI::MIDINamesSources.isEmpty()) {
        EXPECT_EQ(d->PopupMenuIn->currentIndex(), 0);
        EXPECT_EQ(MIDI::MIDIinput, 0);
    } else {
        // With no input stored the first listed source is chosen at once.
        EXPECT_EQ(d->PopupMenuIn->currentIndex(), 1);
        EXPECT_EQ(MIDI::MIDIinput, MIDI::MIDIEndpointRefSource[0]);
    }
}

TEST_F(ConfigMidi, TypedKeysBecomeTheMapAndTheConfigurationFile)
{
    typeKey(0, "90 3C");
    typeKey(5, "90 3c", true, 0);    // a click on the name edits the key too
    typeKey(3, "B0 07");
    typeKey(7, "B0 07");             // the same key later in the list wins
    typeKey(34, " b0 1 ", false);    // stored as typed; still being typed at OK
    EXPECT_EQ(list()->Cell(0, 0), "Go"); // the names are never edited
    EXPECT_EQ(list()->Cell(5, 0), "Blackout");
    EXPECT_EQ(list()->ListIndex(), 34);  // the click selects its row
    EXPECT_EQ(list()->Cell(5, 1), "90 3c");
    EXPECT_TRUE(Module1::MIDIdict.isEmpty()); // nothing applies before OK

    click(dialog()->ckbEnableMIDI);
    click(dialog()->pbOK);
    EXPECT_FALSE(dialog()->isVisible());
    EXPECT_TRUE(Module1::MIDIenabled);
    const QHash<QString, int> expected = {{"90 3C", 0}, {"90 3c", 5}, {"B0 07", 7}, {" b0 1 ", 34}};
    EXPECT_EQ(map(), expected);

    const QStringList lines = configLines();
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines.mid(0, 6), (QStringList{"0", "", "", "1 MIDIenabled", "0", "0"}));
    EXPECT_EQ(mapLines(), (QSet<QString>{"0,90 3C", "5,90 3c", "7,B0 07", "34, b0 1 "}));

    // The new map drives the console: B0 07 is Out, 90 3C Go (the key typed
    // exactly as received wins over "90 3c").
    win()->doAllFull();
    MIDI::processMIDI("B0 07 7F");
    EXPECT_EQ(win()->Slider1[0]->value(), 100);
    MIDI::processMIDI("90 3C 7F");
    EXPECT_TRUE(win()->Timer1->isActive());
}

TEST_F(ConfigMidi, AKeyIsTakenWithoutCommasAndLineBreaksSoTheFileGivesItBack)
{
    typeKey(0, "90,3C");
    // A pasted key that ends with a line break.
    QGuiApplication::clipboard()->setText(QStringLiteral("B0 07\r\n"));
    QLineEdit* editor = clickCell(7, 1);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(editor->text().contains(QLatin1Char('\n'))) << "the paste lost its line break";
    click(dialog()->pbOK);

    const QHash<QString, int> expected = {{"903C", 0}, {"B0 07", 7}};
    EXPECT_EQ(map(), expected);
    EXPECT_EQ(list()->Cell(0, 1), "903C"); // the dialog shows the key as taken
    EXPECT_EQ(list()->Cell(7, 1), "B0 07");
    EXPECT_EQ(mapLines(), (QSet<QString>{"0,903C", "7,B0 07"}));

    // The file gives back the same map.
    Module1::MIDIdict.clear();
    Module1::readConfig();
    EXPECT_EQ(map(), expected);
}

TEST_F(ConfigMidiFromFile, TheMapColumnShowsTheStoredMap)
{
    writeConfigFile({"0", "", "", "1 MIDIenabled", "0", "0", "0,90 3C", "34,B0 01", "7,90 40", "7,90 41",
                     "58,B0 50", "99,B0 51", "Go,B0 52"});
    startConsole();
    // Lines whose value names no action make no entry.
    ASSERT_EQ(Module1::MIDIdict.size(), 4);
    WinConfigMIDI* d = dialog();
    EXPECT_TRUE(d->ckbEnableMIDI->isChecked());
    EXPECT_EQ(list()->Cell(0, 1), "90 3C");
    EXPECT_EQ(list()->Cell(34, 1), "B0 01");
    // Two keys of one action: one of them shows.
    const QString shown = list()->Cell(7, 1);
    EXPECT_TRUE(shown == "90 40" || shown == "90 41") << shown.toStdString();
    // Values that name no action show nowhere.
    for (int r = 0; r < 58; ++r) {
        if (r == 0 || r == 7 || r == 34) continue;
        EXPECT_EQ(list()->Cell(r, 1), "") << r;
    }

    click(d->pbOK);
    // OK keeps only what the list shows, with the action numbers as numbers.
    const QHash<QString, int> expected = {{"90 3C", 0}, {"B0 01", 34}, {shown, 7}};
    EXPECT_EQ(map(), expected);
    EXPECT_EQ(Module1::MIDIdict.value("B0 01").typeId(), QMetaType::Int);
    EXPECT_EQ(mapLines(), (QSet<QString>{"0,90 3C", "34,B0 01", "7," + shown}));
}

TEST_F(ConfigMidiFromFile, KeysStayAsTypedInTheDialogAndTheFileAndMatchAnyLetterCase)
{
    writeConfigFile({"0", "", "", "0 MIDIenabled", "0", "0", "5,90 3d", "7,bF 7f"});
    startConsole();
    EXPECT_EQ(list()->Cell(5, 1), "90 3d");
    EXPECT_EQ(list()->Cell(7, 1), "bF 7f");
    typeKey(9, "b0 0a"); // Blind
    click(dialog()->pbOK);
    EXPECT_EQ(map(), (QHash<QString, int>{{"90 3d", 5}, {"bF 7f", 7}, {"b0 0a", 9}}));
    EXPECT_EQ(mapLines(), (QSet<QString>{"5,90 3d", "7,bF 7f", "9,b0 0a"}));

    // The framing writes upper-case digits; every stored key still answers.
    MIDI::processMIDI("90 3D 7F");
    EXPECT_TRUE(Module1::inBlackout);
    MIDI::processMIDI("90 3D 7F");
    EXPECT_FALSE(Module1::inBlackout);
    win()->doAllFull();
    MIDI::processMIDI("BF 7F 01");
    EXPECT_EQ(win()->Slider1[0]->value(), 100); // Out
    MIDI::processMIDI("B0 0A 01");
    EXPECT_EQ(Module1::liveMode, 0);
    MIDI::processMIDI("90 3E 7F"); // another key answers nothing
    EXPECT_FALSE(Module1::inBlackout);

    // Reopened from the map, the dialog shows the keys as typed.
    dialog()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(list()->Cell(5, 1), "90 3d");
    EXPECT_EQ(list()->Cell(9, 1), "b0 0a");
}

TEST_F(ConfigMidiFromFile, EmptyingACellRemovesItsKey)
{
    writeConfigFile({"0", "", "", "0 MIDIenabled", "0", "0", "0,90 3C", "5,90 3D"});
    startConsole();
    typeKey(0, "");
    click(dialog()->pbOK);
    EXPECT_EQ(map(), (QHash<QString, int>{{"90 3D", 5}}));
    EXPECT_EQ(mapLines(), QSet<QString>{"5,90 3D"});

    showWindow(WinConfigMIDI::instance());
    typeKey(5, "");
    click(dialog()->pbOK);
    EXPECT_TRUE(Module1::MIDIdict.isEmpty());
    EXPECT_EQ(configLines().size(), 6);
}

TEST_F(ConfigMidi, CancelKeepsTheTypedKeysForTheNextOK)
{
    const QStringList fileBefore = configLines();
    QPointer<WinConfigMIDI> first = dialog();
    typeKey(2, "90 3E");
    typeKey(9, "90 3F", false); // still being typed
    click(dialog()->ckbEnableMIDI);
    click(dialog()->pbCancel);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(Module1::MIDIdict.isEmpty());
    EXPECT_FALSE(Module1::MIDIenabled);
    EXPECT_EQ(configLines(), fileBefore);

    // The same dialog comes back as it was left.
    showWindow(WinConfigMIDI::instance());
    EXPECT_EQ(dialog(), first.data());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(list()->Cell(2, 1), "90 3E");
    EXPECT_EQ(list()->Cell(9, 1), "90 3F");
    EXPECT_TRUE(first->ckbEnableMIDI->isChecked());
    click(first->pbOK);
    EXPECT_EQ(map(), (QHash<QString, int>{{"90 3E", 2}, {"90 3F", 9}}));
    EXPECT_TRUE(Module1::MIDIenabled);
}

TEST_F(ConfigMidi, TheCloseBoxDiscardsTheDialogAndItsEdits)
{
    Module1::MIDIdict.insert("90 3C", 0);
    QPointer<WinConfigMIDI> first = dialog();
    typeKey(0, "90 30");
    typeKey(1, "90 31");
    click(first->ckbEnableMIDI);
    first->close();
    EXPECT_FALSE(WinConfigMIDI::exists());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(map(), (QHash<QString, int>{{"90 3C", 0}}));
    EXPECT_FALSE(Module1::MIDIenabled);

    // Created afresh from the console's state.
    WinConfigMIDI* again = dialog();
    EXPECT_FALSE(again->ckbEnableMIDI->isChecked());
    EXPECT_EQ(list()->Cell(0, 1), "90 3C");
    EXPECT_EQ(list()->Cell(1, 1), "");
    EXPECT_EQ(list()->ListCount(), 58);
}

TEST_F(ConfigMidi, PasteTakesTheKeyOfTheLastMessage)
{
    Module1::MIDIdict.insert("B0 01", 34);
    WinConfigMIDI* d = dialog();

    // Before any message: the edited cell becomes empty.
    QLineEdit* editor = clickCell(0, 1);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "xx");
    click(d->btnLearn);
    EXPECT_TRUE(list()->IsEditing()); // the edit goes on
    EXPECT_EQ(editor->text(), "");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(list()->Cell(0, 1), "");

    // A message arrives as the framing hands it on: the action still runs,
    // and its key is what the button pastes.
    Module1::MIDIinputStr = "B0 01 7F";
    MIDI::processMIDI(Module1::MIDIinputStr);
    EXPECT_EQ(win()->Slider1[0]->value(), 0);
    editor = clickCell(33, 0);
    ASSERT_NE(editor, nullptr);
    click(d->btnLearn);
    EXPECT_EQ(editor->text(), "B0 01");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(list()->Cell(33, 1), "B0 01");

    // A two-byte message, and blanks around the string.
    Module1::MIDIinputStr = " C0 05 ";
    editor = clickCell(1, 1);
    ASSERT_NE(editor, nullptr);
    click(d->btnLearn);
    EXPECT_EQ(editor->text(), "C0 05");

    // Without a cell being edited the button changes nothing.
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_FALSE(list()->IsEditing());
    click(d->btnLearn);
    for (int r = 0; r < 58; ++r) EXPECT_EQ(list()->Cell(r, 1), r == 33 || r == 34 ? "B0 01" : "") << r;

    click(d->pbOK);
    // Row 34 also held B0 01 and comes later: it keeps the key.
    EXPECT_EQ(map(), (QHash<QString, int>{{"B0 01", 34}}));
}

TEST_F(ConfigMidiFromFile, ChoicesWithNoEndpointListed)
{
    // Stored endpoints that are not (or no longer) listed.
    writeConfigFile({"0", "", "", "0 MIDIenabled", "777", "12345"});
    startConsole();
    WinConfigMIDI* d = dialog();
    if (!MIDI::MIDIEndpointRefSource.contains(12345)) {
        // Opening does not forget them; no row is shown as chosen.
        EXPECT_EQ(MIDI::MIDIinput, 12345);
        EXPECT_EQ(d->PopupMenuIn->currentIndex(), -1);
    }
    if (!MIDI::MIDIEndpointRefDest.contains(777)) {
        EXPECT_EQ(MIDI::MIDIoutput, 777);
        EXPECT_EQ(d->PopupMenuOut->currentIndex(), -1);
    }

    // The operator picks "-none-": the choice applies at once, also after a
    // Cancel, and the next OK stores it.
    d->PopupMenuIn->setCurrentIndex(0);
    d->PopupMenuOut->setCurrentIndex(0);
    EXPECT_EQ(MIDI::MIDIinput, 0);
    EXPECT_EQ(MIDI::MIDIoutput, 0);
    click(d->pbCancel);
    EXPECT_EQ(MIDI::MIDIinput, 0);
    showWindow(WinConfigMIDI::instance());
    click(d->pbOK);
    EXPECT_EQ(configLines().mid(3, 3), (QStringList{"0 MIDIenabled", "0", "0"}));
}

TEST_F(ConfigMidi, ReturnPressesOKAndEscapeCancel)
{
    WinConfigMIDI* d = dialog();
    typeKey(4, "90 44"); // Return in the cell only ends the edit
    EXPECT_TRUE(d->isVisible());
    QTest::keyClick(d, Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(Module1::MIDIdict.isEmpty());

    showWindow(d);
    QTest::keyClick(d, Qt::Key_Return);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(map(), (QHash<QString, int>{{"90 44", 4}}));
    EXPECT_EQ(mapLines(), QSet<QString>{"4,90 44"});
}

// ------------------------------------------------------------ with JACK

// A private JACK server with one source of the test's own; the console
// starts with MIDI enabled.
class ConfigMidiWithJack : public ConfigMidi {
protected:
    ConfigMidiWithJack() { startInSetUp = false; }
    void SetUp() override
    {
        ConfigMidi::SetUp();
        TV_REQUIRE_JACK(server);
        sender = std::make_unique<JackSender>();
        ASSERT_TRUE(sender->ok());
        writeConfigFile({"0", "", "", "1 MIDIenabled", "0", "0"});
        startConsole();
    }
    JackServer server;
    std::unique_ptr<JackSender> sender;
};

TEST_F(ConfigMidiWithJack, TheChosenSourceIsConnectedByOKAndItsNotesLearned)
{
    WinConfigMIDI* d = dialog();
    ASSERT_GE(MIDI::MIDINamesSources.size(), 1);
    EXPECT_EQ(popupRows(d->PopupMenuIn), QStringList{"-none-"} + MIDI::MIDINamesSources);
    // The sender's row: its model (none) and its name.
    const qsizetype row = MIDI::MIDINamesSources.indexOf(QStringLiteral(" ") + sender->portName());
    ASSERT_GE(row, 0) << MIDI::MIDINamesSources.join(QStringLiteral(" | ")).toStdString();
    // No input stored: the first source is the choice before any OK.
    EXPECT_EQ(d->PopupMenuIn->currentIndex(), 1);
    EXPECT_EQ(MIDI::MIDIinput, MIDI::MIDIEndpointRefSource[0]);

    d->PopupMenuIn->setCurrentIndex(static_cast<int>(row) + 1);
    const int chosen = MIDI::MIDIEndpointRefSource[row];
    EXPECT_EQ(MIDI::MIDIinput, chosen);
    EXPECT_GT(chosen, 0);
    click(d->pbOK);
    EXPECT_EQ(configLines().value(5), QString::number(chosen));
    ASSERT_TRUE(sender->waitUntilLive(QStringLiteral("MIDI_Control:New Input Port")));

    // The source now feeds the console: its note is learned as a key...
    sender->send(QByteArray("\x90\x3C\x7F", 3));
    ASSERT_TRUE(tv::eventually([] { return Module1::MIDIinputStr == QStringLiteral("90 3C 7F"); }, 3000));
    showWindow(WinConfigMIDI::instance());
    QLineEdit* editor = clickCell(0, 1);
    ASSERT_NE(editor, nullptr);
    click(d->btnLearn);
    EXPECT_EQ(editor->text(), "90 3C");
    click(d->pbOK);
    EXPECT_EQ(map(), (QHash<QString, int>{{"90 3C", 0}}));

    // ... and the next one runs Go.
    EXPECT_FALSE(win()->Timer1->isActive());
    sender->send(QByteArray("\x90\x3C\x40", 3));
    EXPECT_TRUE(tv::eventually([this] { return win()->Timer1->isActive(); }, 3000));
    EXPECT_EQ(win()->lblLastCmd->text(), "MIDI: 90 3C 40");
}

} // namespace

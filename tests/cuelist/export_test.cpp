// Export of cues to the interface's presets, as the operator does it: open
// Cues > Export..., type into the fields, press Copy, and read what the
// emulated interface received and stored.
#include "console_fixture.h"
#include "wait.h"

#include "console/menubar.h"
#include "console/win_main.h"
#include "cuelist/win_cuelist.h"
#include "cuelist/win_export.h"
#include "platform/framework/listbox.h"
#include "platform/serial/serialport.h"
#include "showdata/module1_routines.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <vector>

namespace {

// Keeps the order of arrival, so a test can check which command came first by its index.
QStringList texts(const std::vector<DmxEmulator::Command>& cmds)
{
    QStringList out;
    for (const auto& c : cmds) out << QString::fromLatin1(c.text);
    return out;
}

// The level command the export sends for 24 values.
QString levelCommand(const QString& address, const std::vector<QString>& hexValues)
{
    // Short lists are padded with "0" up to 24 values and a space follows each value, the last one
    // too: address "200" with {"FF"} gives "W 200 FF 0 ... 0 ". An empty list therefore stands for
    // a cue with all 24 levels at zero.
    QString s = "W " + address + " ";
    for (int i = 0; i < 24; ++i) s += (i < static_cast<int>(hexValues.size()) ? hexValues[i] : QString("0")) + " ";
    return s;
}

class ExportWindow : public ConsoleTest {
protected:
    // Removes the rows the console started with, so row numbers and the last cue depend only on
    // what a test adds. The start-up commands are read away here; otherwise they would be counted
    // among those of the export.
    void SetUp() override
    {
        ConsoleTest::SetUp();
        cueList()->ListBox1->DeleteAllRows();
        sent(); // the start-up commands
    }

    static winExport* window() { return winExport::instance(); }

    // Cues > Export..., chosen in the cue list window.
    void openExport()
    {
        // Goes through the menu rather than creating the window directly, so the menu entry is
        // tested too. The ASSERT leaves only this helper, not the calling test.
        MenuBar1::instance()->choose(QStringLiteral("CuesExport"), cueList());
        QCoreApplication::processEvents();
        ASSERT_TRUE(winExport::exists());
    }

    // The operator replaces a field's text.
    static void type(QLineEdit* field, const QString& text)
    {
        // The old text is selected and deleted first because typing alone would add to it. The
        // Delete also matters for an empty text: keyClicks then sends nothing, and the field would
        // otherwise keep its former value.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }

    void fill(const QString& first, const QString& last, const QString& preset)
    {
        type(window()->txtFirstCue, first);
        type(window()->txtLastCue, last);
        type(window()->txtPreset, preset);
    }

    void copy() { click(window()->pbCopy); }

    // Puts a byte into the interface's memory, as an earlier export would have.
    void store(int address, int value)
    {
        // Writes over the console's own serial port in the form the interface reads: store(0x218,
        // 0xAA) sends "W 218 AA " and a carriage return. The command is then read away so it is
        // not taken for part of the export, and the byte is checked, so a later "still 0xAA"
        // proves that it was kept.
        win()->Serial1->Write("W " + QByteArray::number(address, 16).toUpper() + " " +
                              QByteArray::number(value, 16).toUpper() + " \r");
        sent();
        ASSERT_EQ(emu->byte(address), value);
    }
};

TEST_F(ExportWindow, OpensWithItsControlsAndTheLastCueOfTheList)
{
    // The numbers have a gap and a fraction on purpose: the Last Cue field must show the last
    // row's number, 5.5, and not the row count, 3.
    addCue("1", "One", "0", "", {});
    addCue("2", "Two", "0", "", {});
    addCue("5.5", "Last", "0", "", {});
    openExport();
    winExport* w = window();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Export Cues");
    EXPECT_EQ(w->size(), QSize(232, 200));
    // Equal minimum and maximum sizes mean the operator cannot resize the window.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);

    const struct {
        const char* name;
        QRect geometry;
        const char* text;
    } controls[] = {
        {"StaticText1", {13, 8, 206, 38}, "Copy cues to 7730-K presets with fade time stored in channel 512"},
        {"StaticText2", {20, 51, 124, 20}, "Starting Cue number:"},
        {"txtFirstCue", {156, 52, 56, 19}, "1"},
        {"StaticText3", {20, 75, 124, 20}, "Last Cue number:"},
        {"txtLastCue", {156, 76, 56, 19}, "5.5"},
        {"StaticText4", {20, 101, 124, 33}, "Starting Preset number (decimal):"},
        {"txtPreset", {156, 112, 37, 19}, "1"},
        {"lblMsg", {20, 132, 192, 20}, ""},
        {"pbCopy", {132, 158, 80, 22}, "Copy"},
    };
    // Controls are found by object name, so a renamed control fails here as well as a moved one.
    // The ASSERT stops before a missing control would be dereferenced.
    for (const auto& c : controls) {
        auto* control = w->findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(control->geometry(), c.geometry) << c.name;
        // Label, field and button each have their own text() and no common base offers it, hence
        // the three casts; at most one of them matches a control.
        QString text;
        if (auto* l = qobject_cast<QLabel*>(control)) text = l->text();
        if (auto* f = qobject_cast<QLineEdit*>(control)) text = f->text();
        if (auto* b = qobject_cast<QPushButton*>(control)) text = b->text();
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.name;
    }
    EXPECT_EQ(w->lblMsg->palette().color(QPalette::WindowText), QColor(128, 0, 64));
    EXPECT_TRUE(w->StaticText2->alignment() & Qt::AlignRight);
    EXPECT_FALSE(w->pbCopy->isDefault());
    EXPECT_TRUE(sent().empty()); // opening sends nothing
}

// The fields and the message belong to one window object: they last as long as it does, and
// closing destroys it. Defaults are taken from the cue list when a new window is made, not when an
// open one is chosen again.
TEST_F(ExportWindow, WhileOpenTheFieldsStayAndTheCloseBoxStartsAfresh)
{
    addCue("1", "One", "0", "", {});
    addCue("2", "Two", "0", "", {});
    openExport();
    fill("2", "2", "9");
    copy();
    ASSERT_EQ(window()->lblMsg->text(), "1 cues copied to presets 09 thru 09");

    // Export... again, from the console: the same window, nothing refreshed.
    addCue("3", "Three", "0", "", {});
    // The list now ends with cue 3, so a refresh would show up as "3" in the Last Cue field.
    MenuBar1::instance()->choose(QStringLiteral("CuesExport"), win());
    winExport* w = window();
    EXPECT_EQ(w->txtFirstCue->text(), "2");
    EXPECT_EQ(w->txtLastCue->text(), "2");
    EXPECT_EQ(w->txtPreset->text(), "9"); // not advanced by the copy
    EXPECT_EQ(w->lblMsg->text(), "1 cues copied to presets 09 thru 09");

    // A QPointer turns null when its object is destroyed, which tells a deleted window from a
    // hidden one.
    QPointer<winExport> old = w;
    w->close();
    // The close only posts the deletion, and an ordinary processEvents() may leave such an event
    // waiting. Delivering it here makes sure the next openExport() builds a new window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    openExport();
    EXPECT_EQ(window()->txtFirstCue->text(), "1");
    EXPECT_EQ(window()->txtLastCue->text(), "3");
    EXPECT_EQ(window()->txtPreset->text(), "1");
    EXPECT_EQ(window()->lblMsg->text(), "");
}

// A preset is a page of 512 bytes starting at preset * 512. Channel n lies at offset n - 1 and the
// fade time at offset 511, so preset 1 has its levels from 0x200 and its fade at 0x3FF, and preset
// 2 has them from 0x400 and at 0x5FF.
TEST_F(ExportWindow, TwoCuesBecomeTwoPresetsWithLevelsAndFadeTimeAndNothingElseIsTouched)
{
    // Expected bytes: level 1 gives 2.55, so 3; level 50 gives 127.5, so 128 (80 hex); level 70 on
    // channel 24 gives 178.5, so 179 (B3 hex). Fade 2.5 becomes 3, and fade 300 is held at 255 (FF
    // hex).
    addCue("1", "Warm", "2.5", "3", {100, 0, 1, 50});
    addCue("2", "Cold", "300", "", {0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 70});
    const std::vector<int> liveBefore = emu->livePage(24);
    // Marker bytes at the edges of what may be written: just after the 24 levels, just before the
    // fade byte, and at the start of the page after the last preset. An export that filled the
    // whole page or ran one page too far would overwrite one of them.
    store(0x200 + 24, 0xAA);  // preset 1, channel 25
    store(0x200 + 510, 0xBB); // preset 1, channel 511
    store(0x600, 0xCC);       // preset 3, channel 1
    openExport();
    fill("1", "2", "1");
    copy();

    const QStringList cmds = texts(sent());
    // Two commands per cue, the levels first and then the fade byte. The size is asserted before
    // the list is indexed.
    ASSERT_EQ(cmds.size(), 4) << cmds.join(" | ").toStdString();
    EXPECT_EQ(cmds[0], levelCommand("200", {"FF", "0", "3", "80"}));
    EXPECT_EQ(cmds[1], "W 3FF 3");
    std::vector<QString> second(24, "0");
    second[1] = "FF";
    second[23] = "B3";
    EXPECT_EQ(cmds[2], levelCommand("400", second));
    EXPECT_EQ(cmds[3], "W 5FF FF");

    EXPECT_EQ(emu->byte(0x200), 255);
    EXPECT_EQ(emu->byte(0x201), 0);
    EXPECT_EQ(emu->byte(0x202), 3);
    EXPECT_EQ(emu->byte(0x203), 128);
    EXPECT_EQ(emu->byte(0x3FF), 3);
    EXPECT_EQ(emu->byte(0x401), 255);
    EXPECT_EQ(emu->byte(0x417), 179);
    EXPECT_EQ(emu->byte(0x5FF), 255);
    // The rest of each page, the next page and the live output keep what they held.
    EXPECT_EQ(emu->byte(0x200 + 24), 0xAA);
    EXPECT_EQ(emu->byte(0x200 + 510), 0xBB);
    EXPECT_EQ(emu->byte(0x600), 0xCC);
    EXPECT_EQ(emu->livePage(24), liveBefore);

    EXPECT_EQ(window()->lblMsg->text(), "2 cues copied to presets 01 thru 02");
    // Exporting only reads the cue list: no row is added or removed, and the show does not become
    // one that needs saving.
    EXPECT_EQ(cueList()->ListBox1->ListCount(), 2);
    EXPECT_FALSE(Module1::showChanged);
}

// A level becomes level * 255 / 100, a fade time is taken as it is; both are rounded to the
// nearest whole number and held within 0..255. Text is read as far as it forms a plain number, and
// text with no number at its start counts as 0.
TEST_F(ExportWindow, LevelAndFadeCellsBecomeBytesRoundedHalfAwayAndKeptInOneByte)
{
    // Channel cells of the first cue, and the byte each must give.
    const struct {
        // 30 gives 76.5 and 70 gives 178.5; rounding halves to even would make them 76 and 178
        // instead of 77 and 179. "1e3" must be read as 1, giving 3: read as 1000 it would end up
        // at 255.
        const char* cell;
        int byte;
    } levels[] = {
        {"100", 255}, {"0", 0},   {"1", 3},     {"10", 26},   {"30", 77},   {"50", 128},
        {"70", 179},  {"90", 230}, {"", 0},      {"abc", 0},   {"33.3", 85}, {"150", 255},
        {"-20", 0},   {"99", 252}, {"2.", 5},    {"1e3", 3},
    };
    // Fade time cells of the following cues, and the fade byte of each.
    const struct {
        // 0.5 and 2.5 also tell the two ways of rounding apart: half to even would give 0 and 2
        // instead of 1 and 3.
        const char* cell;
        int byte;
    } fades[] = {{"300", 255}, {"-5", 0}, {"2.4", 2}, {"2.5", 3}, {"", 0}, {"0.5", 1}, {"255.4", 255}, {"x", 0}};

    fw::ListBox* list = cueList()->ListBox1;
    addCue("1", "Levels", "0", "", {});
    // Channel 1 is in column 4, so the 16 texts fill columns 4 to 19 of row 0. They are set as raw
    // cell text because several of them are not numbers.
    for (size_t i = 0; i < std::size(levels); ++i)
        list->SetCell(0, 4 + static_cast<int>(i), QString::fromLatin1(levels[i].cell));
    for (size_t k = 0; k < std::size(fades); ++k)
        addCue(QString::number(k + 2), "Fade", QString::fromLatin1(fades[k].cell), "", {});

    openExport();
    // Cue 1 carries the levels and cues 2 to 9 the eight fades. Nine cues from preset 20 end at
    // preset 28, which the message gives in hexadecimal as 14 thru 1C.
    fill("1", QString::number(std::size(fades) + 1), "20");
    copy();
    sent();
    EXPECT_EQ(window()->lblMsg->text(), "9 cues copied to presets 14 thru 1C");
    for (size_t i = 0; i < std::size(levels); ++i)
        EXPECT_EQ(emu->byte(20 * 512 + static_cast<int>(i)), levels[i].byte) << "level cell " << levels[i].cell;
    // Fade k belongs to cue k + 2, which goes to preset 21 + k, since preset 20 holds the cue with
    // the levels.
    for (size_t k = 0; k < std::size(fades); ++k)
        EXPECT_EQ(emu->byte((21 + static_cast<int>(k)) * 512 + 511), fades[k].byte) << "fade cell " << fades[k].cell;
}

// Preset 127 starts at 127 * 512 = 0xFE00 and its fade byte is 0xFFFF, the highest address four
// hexadecimal digits can give.
TEST_F(ExportWindow, ThePresetRangeEndsAtTheLastByteOfTheMemory)
{
    addCue("1", "One", "4", "", {100});
    addCue("2", "Two", "0", "", {});
    openExport();
    fill("2", "2", "127");
    copy();
    const QStringList cmds = texts(sent());
    ASSERT_EQ(cmds.size(), 2) << cmds.join(" | ").toStdString();
    EXPECT_EQ(cmds[0], levelCommand("FE00", {}));
    EXPECT_EQ(cmds[1], "W FFFF 0");
    EXPECT_EQ(window()->lblMsg->text(), "1 cues copied to presets 7F thru 7F");

    // Rounding to the nearest would make this 128, which is refused. Cue 1 differs from cue 2 in
    // level and fade, so the bytes read below show that this second copy went out.
    fill("1", "1", "127.9"); // made whole toward zero
    copy();
    sent();
    EXPECT_EQ(emu->byte(0xFE00), 255);
    EXPECT_EQ(emu->byte(0xFFFF), 4);

    // Preset 16 is 10 in the message; three cues take 10 thru 12.
    addCue("3", "Three", "0", "", {});
    fill("1", "3", "16");
    copy();
    const QStringList more = texts(sent());
    // Presets 16 to 18 run from 16 * 512 = 0x2000 to the fade byte at 18 * 512 + 511 = 0x25FF, two
    // commands for each of the three cues.
    ASSERT_EQ(more.size(), 6);
    EXPECT_TRUE(more[0].startsWith("W 2000 "));
    EXPECT_EQ(more[5], "W 25FF 0");
    EXPECT_EQ(window()->lblMsg->text(), "3 cues copied to presets 10 thru 12");
}

TEST_F(ExportWindow, RefusedInputIsReportedInTheWindowAndSendsNothing)
{
    // A cue numbered 0 is really in the list, so the refusal of start cue 0 below is a rule of its
    // own and not a failed search.
    addCue("0", "Zero", "0", "", {});
    addCue("1", "One", "0", "", {50});
    addCue("2", "Two", "0", "", {});
    addCue("3", "Three", "0", "", {});
    // Order of the checks: preset range, start cue, last cue, their order in the list, then room
    // for the range. From preset p there are 128 - p presets left: 127 leaves one for two cues,
    // 126 leaves two for three. The eleven-digit presets do not fit in 32 bits, yet must be
    // refused on the side their sign says. Cue numbers are compared as text, so "1.0" and " 1" do
    // not find cue 1.
    const struct {
        const char* first;
        const char* last;
        const char* preset;
        const char* message;
    } cases[] = {
        {"1", "1", "0", "preset cannot be less than 1"},
        {"1", "1", "", "preset cannot be less than 1"},
        {"1", "1", "abc", "preset cannot be less than 1"},
        {"1", "1", "-3", "preset cannot be less than 1"},
        {"1", "1", "0.9", "preset cannot be less than 1"},
        {"1", "1", "128", "preset cannot be greater than 127"},
        {"1", "1", "99999999999", "preset cannot be greater than 127"},
        {"1", "1", "-99999999999", "preset cannot be less than 1"},
        {"x", "9", "0", "preset cannot be less than 1"}, // the first failing check wins
        {"0", "1", "1", "Start Cue 0 doesn't exist"},      // even though a row 0 exists
        {"x", "1", "1", "Start Cue x doesn't exist"},
        {"1.0", "1", "1", "Start Cue 1.0 doesn't exist"},
        {" 1", "1", "1", "Start Cue  1 doesn't exist"},
        {"", "1", "1", "Start Cue  doesn't exist"},
        {"1", "9", "1", "Last Cue 9 doesn't exist"},
        {"1", "3 ", "1", "Last Cue 3  doesn't exist"},
        {"2", "1", "1", "Last Cue  must be greater than First Cue"},
        {"1", "2", "127", "error: only 1 presets for 2 cues"},
        {"1", "3", "126", "error: only 2 presets for 3 cues"},
    };
    openExport();
    for (const auto& c : cases) {
        // Names the three inputs in a failure, since the checks below are the same for each case.
        SCOPED_TRACE(std::string(c.first) + " / " + c.last + " / " + c.preset);
        fill(QString::fromLatin1(c.first), QString::fromLatin1(c.last), QString::fromLatin1(c.preset));
        copy();
        EXPECT_EQ(window()->lblMsg->text(), QString::fromLatin1(c.message));
        EXPECT_TRUE(sent().empty());
        // Refusals appear in the window's own label; a message box would hold up the operator.
        EXPECT_TRUE(dialogs->messages().isEmpty());
    }
    // After all that, a good range still goes out.
    fill("1", "3", "125");
    copy();
    // Presets 125, 126 and 127 are just enough for three cues, so this is also the largest range
    // accepted from 125.
    EXPECT_EQ(sent().size(), 6u);
    EXPECT_EQ(emu->byte(125 * 512), 128);
    EXPECT_EQ(window()->lblMsg->text(), "3 cues copied to presets 7D thru 7F");
}

const QString kNotConnected = QStringLiteral("DMX interface is not connected");

TEST_F(ExportWindow, WithThePortClosedOrTheInterfaceLostCopySendsNothingAndSaysSo)
{
    addCue("1", "One", "0", "", {100});
    openExport();
    fill("1", "1", "1");

    // The port is closed (as after a failed choice in the DMX setup window).
    win()->Serial1->Close();
    // The input is valid, so the port is the one thing left to refuse.
    copy();
    EXPECT_EQ(window()->lblMsg->text(), kNotConnected);
    EXPECT_TRUE(sent().empty());
    // Open again, the same Copy goes out.
    ASSERT_TRUE(win()->Serial1->Open());
    // Nothing is typed again: the refused copy must have left the fields as they were.
    copy();
    EXPECT_EQ(window()->lblMsg->text(), "1 cues copied to presets 01 thru 01");
    // value(0) gives an empty string when nothing was sent, so the comparison fails instead of
    // indexing an empty list.
    EXPECT_EQ(texts(sent()).value(0), levelCommand("200", {"FF"}));

    // The interface goes away.
    emu->closeMaster();
    // The console notices the loss some time after the other end closes. Without this wait, Copy
    // could run while the port still looks usable.
    ASSERT_TRUE(tv::eventually([&] { return win()->serialLost(); }));
    copy();
    EXPECT_EQ(window()->lblMsg->text(), kNotConnected);
}

// The stored port cannot be opened at start-up.
class ExportWithoutPort : public ExportWindow {
protected:
    // Must be set in the constructor, because the base SetUp() acts on it.
    ExportWithoutPort() { startInSetUp = false; }
    void SetUp() override
    {
        // Calls the base class directly and skips ExportWindow::SetUp(), which would use the cue
        // list before the console is started. The port variable has to be set before
        // startConsole(), as the port is opened during the start.
        ConsoleTest::SetUp();
        qputenv("TARVELIN_SERIAL_PORTS", "/nonexistent/tty-tarvelin");
        startConsole();
        cueList()->ListBox1->DeleteAllRows();
    }
};

TEST_F(ExportWithoutPort, CopySaysTheInterfaceIsNotConnected)
{
    // The failed port is reported once, in a message box, at start-up; Copy later reports it in
    // the export window's label.
    ASSERT_EQ(dialogs->messages(), QStringList{QStringLiteral("Port  0 could not be opened")});
    addCue("1", "One", "0", "", {100});
    openExport();
    fill("1", "1", "1");
    copy();
    EXPECT_EQ(window()->lblMsg->text(), kNotConnected);
    // What the operator typed wrong is still told first.
    fill("1", "1", "0");
    // With two reasons to refuse, the preset check answers first, so the port is looked at after
    // the input.
    copy();
    EXPECT_EQ(window()->lblMsg->text(), "preset cannot be less than 1");
}

TEST_F(ExportWindow, AnEmptyCueListLeavesTheLastCueFieldAtOneAndCopyFindsNoCue)
{
    openExport();
    EXPECT_EQ(window()->txtLastCue->text(), "1");
    // The untouched fields hold 1, 1 and 1: the preset passes its check, and the search for the
    // start cue is what fails.
    copy();
    EXPECT_EQ(window()->lblMsg->text(), "Start Cue 1 doesn't exist");
    EXPECT_TRUE(sent().empty());
}

// "2.50" and "2.5" are equal as numbers but are two different cues here, three rows counting both
// ends, with a 7 between them. Sorting or comparing by value would pick other rows.
TEST_F(ExportWindow, CueNumbersMatchAsTypedAndTheRangeFollowsListOrder)
{
    // A show read from a file keeps its row order, so list order is what counts.
    addCue("2.50", "B", "0", "", {20});
    addCue("7", "C", "0", "", {30});
    addCue("2.5", "A", "0", "", {10});
    addCue("7", "Twin", "0", "", {90});
    openExport();
    fill("2.50", "2.5", "1");
    copy();
    sent();
    EXPECT_EQ(window()->lblMsg->text(), "3 cues copied to presets 01 thru 03");
    // The presets follow the rows: level 20 gives 51, level 30 gives 76.5 and so 77, level 10
    // gives 25.5 and so 26.
    EXPECT_EQ(emu->byte(1 * 512), 51);
    EXPECT_EQ(emu->byte(2 * 512), 77);
    EXPECT_EQ(emu->byte(3 * 512), 26);

    // Of two rows with the same number, the first one in the list is taken.
    fill("7", "7", "50");
    copy();
    sent();
    // The twin's level of 90 would have given 230.
    EXPECT_EQ(emu->byte(50 * 512), 77);
    fill("2.5", "2.50", "1");
    copy();
    // The same two cues as in the first copy, exchanged: row 2 as the start and row 0 as the end
    // run backwards, so the range is refused.
    EXPECT_EQ(window()->lblMsg->text(), "Last Cue  must be greater than First Cue");
}

} // namespace

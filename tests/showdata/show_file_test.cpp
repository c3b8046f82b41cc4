// Show files written and read through the menus and buttons, checked on the
// file's text, the cue list, the patch and what the interface receives.
#include "console_fixture.h"

#include "console/menubar.h"
#include "console/win_main.h"
#include "cuelist/win_cuelist.h"
#include "midi/win_config_midi.h"
#include "platform/framework/listbox.h"
#include "platform/serial/serialport.h"
#include "showdata/module1_routines.h"
#include "showdata/win_patch.h"

#include <QDir>
#include <QFile>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <QLabel>
#include <QPushButton>

namespace {

// Files live in the fixture's temporary folder. Saving and loading go through the menu and the cue
// list's button, with the file dialog's answer queued beforehand, so the tests cover the
// operator's path and not just the reader and writer.
class ShowFile : public ConsoleTest {
protected:
    fw::ListBox* cues() const { return cueList()->ListBox1; }
    QString path(const char* name) const { return home.filePath(QString::fromLatin1(name)); }
    // A file that cannot be opened is recorded as a failure and yields empty bytes. EXPECT is used
    // because a fatal ASSERT cannot stand in a function that returns a value.
    static QByteArray contents(const QString& p)
    {
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << p.toStdString();
        return f.readAll();
    }
    // A failed ASSERT here leaves this helper but not the test that called it. The file is flushed
    // and closed when f goes out of scope, so it is complete before the console reads it.
    static void write(const QString& p, const QByteArray& bytes)
    {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // The path must be queued first, because the dialog is answered while the menu action is still
    // running. An empty path acts as a cancelled dialog.
    void saveAs(const QString& p)
    {
        dialogs->chooseNextFile(p);
        MenuBar1::instance()->choose("FileSaveAs", win());
    }
    // If the show in use has unsaved changes, "Save Show?" comes before the file dialog. With no
    // answer queued the answerer replies OK, so the old show is then saved as well.
    void open(const QString& p)
    {
        dialogs->chooseNextFile(p);
        click(cueList()->btnLoad);
    }
    QStringList cueNumbers() const
    {
        QStringList out;
        for (int r = 0; r < cues()->ListCount(); ++r) out << cues()->Cell(r, 0);
        return out;
    }
};

TEST_F(ShowFile, WritesTheTaggedLines)
{
    addCue("2", "Wash, warm", "3", "4", {100, 50});
    // The comma separates labels in the file, so one inside a label has to come out as a
    // semicolon. The cue name above is checked for the same rule.
    Module1::faderLabel[0] = QStringLiteral("Front, left");
    Module1::faderLabel[23] = QStringLiteral("Cyc");
    // Rows count from zero, so row 2 is fader 3. Its two addresses keep their comma in the file,
    // because a patch line separates fader and addresses with a colon.
    WinPatch::instance()->ListBox1->SetCell(2, 1, QStringLiteral("3,27"));
    Module1::showChanged = true;
    saveAs(path("a.shw"));

    QStringList expected = {"<show>", "<faderLabels>"};
    QString labels = QStringLiteral("Front; left,");
    // These 22 commas end the empty labels 2 to 23. With the one after the first label and the one
    // after "Cyc" the line holds 24, one for each fader.
    for (int i = 1; i < 23; ++i) labels += QLatin1Char(',');
    expected << labels + QStringLiteral("Cyc,") << "</faderLabels>" << "<cues>";
    QString blackout = QStringLiteral("1,Blackout,0,,");
    QString wash = QStringLiteral("2,Wash; warm,3,4,100,50,");
    // A cue line is number, name, time and follow, then 24 levels, each ended by a comma. The
    // second cue already has two levels written out, so its loop starts at 2.
    for (int i = 0; i < 24; ++i) blackout += QStringLiteral("0,");
    for (int i = 2; i < 24; ++i) wash += QStringLiteral("0,");
    expected << blackout << wash << "</cues>" << "<patch>";
    for (int f = 1; f <= 24; ++f) expected << (f == 3 ? QStringLiteral("3:3,27") : QStringLiteral("%1:%1").arg(f));
    expected << "</patch>" << "</show>";
    // The last line is ended too, hence the line feed added after the join.
    EXPECT_EQ(QString::fromLatin1(contents(path("a.shw"))), expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));

    EXPECT_EQ(Module1::currentShowFilename, "a.shw");
    EXPECT_EQ(Module1::currentShowPath, path("a.shw"));
    EXPECT_EQ(cueList()->windowTitle(), "Cue List: a.shw");
    EXPECT_EQ(cueList()->lblStatus->text(), QStringLiteral("Saved: ") + path("a.shw"));
    EXPECT_FALSE(Module1::showChanged);
}

TEST_F(ShowFile, ARoundTripGivesTheSameShowAndMakesTheFirstCueLive)
{
    cues()->SetCell(0, 4, QStringLiteral("60")); // the first cue lights channel 1
    addCue("2.5", "Café ☀", "3", "", {0, 80});
    Module1::faderLabel[4] = QStringLiteral("Spot");
    WinPatch::instance()->ListBox1->SetCell(0, 1, QStringLiteral("1,100"));
    saveAs(path("b.shw"));

    // Another show is in use when the file is read back.
    MenuBar1::instance()->choose("FileNewShow", cueList());
    // The label and the patch cell are changed by hand so that the values checked below can only
    // have come from the file.
    Module1::faderLabel[4].clear();
    WinPatch::instance()->ListBox1->SetCell(0, 1, QStringLiteral("1"));
    // Drops the commands received so far, so that the next call returns just what the load caused.
    sent();
    open(path("b.shw"));

    EXPECT_EQ(cueNumbers(), (QStringList{"1", "2.5"}));
    EXPECT_EQ(cues()->Cell(1, 1), "Café ☀");
    // Four leading columns and 24 levels make 28; the empty text after the final comma is the
    // 29th.
    EXPECT_EQ(cues()->ColumnCount(), 29); // every cue line ends with ","
    EXPECT_EQ(Module1::faderLabel[4], "Spot");
    EXPECT_EQ(Module1::patch[1], "1,100");
    EXPECT_EQ(WinPatch::instance()->ListBox1->Cell(0, 1), "1,100");
    EXPECT_FALSE(WinPatch::instance()->isVisible());
    EXPECT_EQ(Module1::topDMXchannel, 100);
    EXPECT_EQ(cueList()->windowTitle(), "Cue List: b.shw");
    // The first cue is live and next; cue stepping wrote the status line.
    EXPECT_EQ(Module1::chanLevel[1], 60);
    EXPECT_EQ(Module1::blindLevel[1], 60);
    // The slider runs the other way from the level: level 60 stands at slider value 40.
    EXPECT_EQ(100 - win()->Slider1[0]->value(), 60);
    EXPECT_EQ(Module1::currentCueIndex, 0);
    EXPECT_EQ(win()->lblNextCue->text(), "1 Blackout");
    EXPECT_EQ(cueList()->lblStatus->text(), "Cue: 1 Blackout loaded into Blind.");
    EXPECT_FALSE(Module1::showChanged);

    const auto cmds = sent();
    ASSERT_FALSE(cmds.empty());
    // The number is hexadecimal: 64 is 100, the highest address now patched. The frame checked
    // next has as many values.
    EXPECT_EQ(cmds.front().text, "N 64 20");
    EXPECT_EQ(frameValues(cmds.back().text).size(), 100u);
    // Emulator memory counts from zero, so address 100 is byte 99. Level 60 of 100 becomes 60 *
    // 255 / 100 = 153.
    EXPECT_EQ(emu->byte(99), 153); // channel 1 also drives address 100
}

TEST_F(ShowFile, TheReaderIsLenientAboutLineEndsCaseAndPlacement)
{
    // CR, LF and CR LF all end a line here, and tags match in either case. A cue line ahead of the
    // tags is kept, one after the closing cue tag is dropped, and a tag with a leading space is no
    // tag but becomes a cue row. In the patch, text after a second colon is ignored, and faders 0
    // and 30 lie outside 1 to 24.
    write(path("c.shw"), "9,Early,1,,\r\n"
                         "<SHOW>\r<FaderLabels>\rA,B;C\r</FADERLABELS>\n"
                         "<cues>\n"
                         " <cues>\n"
                         "3,Third,2,,0,100\n"
                         "</cues>\n"
                         "5,After,1,,\n"
                         "<patch>\n2:7:junk\n0:9\n30:9\n</patch>\n</show>\n");
    // Starts above any address in the file, so that a load which recomputed the top channel from
    // the patch alone would show up as a lower value.
    Module1::setTopDMX(200);
    open(path("c.shw"));
    EXPECT_EQ(cueNumbers(), (QStringList{"9", " <cues>", "3"}));
    EXPECT_EQ(Module1::faderLabel[0], "A");
    EXPECT_EQ(Module1::faderLabel[1], "B;C");
    EXPECT_EQ(Module1::patch[2], "7");
    EXPECT_EQ(Module1::patch[1], "1"); // only the faders named change
    EXPECT_EQ(Module1::topDMXchannel, 200); // never lowered by a load
}

TEST_F(ShowFile, EmptyFilesAndFilesWithoutAPatch)
{
    write(path("empty.shw"), "");
    Module1::patch[1] = QStringLiteral("1,40");
    sent();
    open(path("empty.shw"));
    // An empty file still counts as one empty line, which becomes a row without a number. The file
    // below that holds nothing but tags gives no rows at all.
    ASSERT_EQ(cues()->ListCount(), 1);
    EXPECT_EQ(cues()->Cell(0, 0), "");
    EXPECT_EQ(Module1::patch[1], "1,40");
    // A file without a patch leaves the patch and the top channel alone, so the interface must not
    // be told a new channel count.
    for (const auto& c : sent()) EXPECT_FALSE(c.text.startsWith("N ")) << c.text.constData();

    write(path("tags.shw"), "<show>\n<cues>\n</cues>\n</show>\n");
    open(path("tags.shw"));
    EXPECT_EQ(cues()->ListCount(), 0);
    click(win()->pbLoadNext); // nothing to step to, and nothing breaks
    EXPECT_EQ(cues()->ListCount(), 0);
}

TEST_F(ShowFile, AddressesBeyondTheFrameRaiseNothing)
{
    // A DMX frame has 512 slots, so 600 cannot be sent. The patch text is kept as written, while
    // the top channel stays at 24.
    write(path("far.shw"), "<show>\n<cues>\n1,One,0,,\n</cues>\n<patch>\n1:1,600\n</patch>\n</show>\n");
    open(path("far.shw"));
    EXPECT_EQ(Module1::topDMXchannel, 24);
    EXPECT_EQ(Module1::patch[1], "1,600");
}

TEST_F(ShowFile, MacRomanFilesAreRead)
{
    // Byte 8E is é in Mac Roman but is not valid UTF-8 on its own. The round trip above carries a
    // sun sign that Mac Roman lacks, so the reader has to cope with both encodings.
    write(path("old.shw"), "<show>\n<cues>\n1,Caf\x8E,0,,\n</cues>\n</show>\n");
    open(path("old.shw"));
    EXPECT_EQ(cues()->Cell(0, 1), "Café");
}

TEST_F(ShowFile, ALabelsTagAsTheLastLineReadsAnEmptyLabelsLine)
{
    Module1::faderLabel[0] = QStringLiteral("Front");
    Module1::faderLabel[1] = QStringLiteral("Back");
    // No line follows the tag, so the labels are read from an empty line. That line has one empty
    // field: it clears the first label and leaves the second as it was.
    write(path("labels.shw"), "<show>\n<cues>\n1,One,0,,\n</cues>\n<faderLabels>\n");
    open(path("labels.shw"));
    EXPECT_EQ(Module1::faderLabel[0], "");
    EXPECT_EQ(Module1::faderLabel[1], "Back");
    EXPECT_EQ(cueNumbers(), QStringList{"1"});
}

TEST_F(ShowFile, ALineWithThousandsOfCommasMakesAtMost1024Columns)
{
    // The first cue line splits into 5005 fields and is cut at 1024. The second cue shows that the
    // surplus does not spill into another row, and level 50 sits in the part that is kept.
    write(path("wide.shw"), "<cues>\n1,Wide,0,,50" + QByteArray(5000, ',') + "\n2,Next,0,,\n</cues>\n");
    open(path("wide.shw"));
    EXPECT_EQ(cues()->ColumnCount(), 1024);
    EXPECT_EQ(cueNumbers(), (QStringList{"1", "2"}));
    EXPECT_EQ(Module1::chanLevel[1], 50);
    EXPECT_EQ(100 - win()->Slider1[0]->value(), 50);
}

TEST_F(ShowFile, AShowPathWithALineBreakStaysOpenButIsNotStoredForTheNextStart)
{
    // A file name may hold a line feed on this platform, but the configuration keeps one value per
    // line, so storing this path would shift the lines after it.
    const QString odd = path("two\nlines.shw");
    saveAs(odd);
    ASSERT_TRUE(QFile::exists(odd));
    EXPECT_EQ(cueList()->windowTitle(), "Cue List: two\nlines.shw");
    const QString told =
        QStringLiteral("The show path holds a line break, so the next start will not open this show: ") + odd;

    WinConfigMIDI* midi = WinConfigMIDI::instance();
    click(midi->ckbEnableMIDI);
    click(midi->pbOK);
    showWindow(midi);
    // The path is still the same odd one at this second OK, so the message must not be repeated.
    click(midi->pbOK); // told once
    EXPECT_EQ(dialogs->messages(), QStringList{told});
    EXPECT_EQ(Module1::currentShowPath, odd);

    const QStringList lines = QString::fromUtf8(contents(configPath())).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 7) << lines.join(u'|').toStdString(); // six lines, each ended
    // The lines for the show's path and name are left empty instead of dropped, so the MIDI
    // setting keeps its place as the fourth line.
    EXPECT_EQ(lines.mid(0, 4), (QStringList{"0", "", "", "1 MIDIenabled"}));

    // A storable show is stored again; the next odd one is told again.
    saveAs(path("plain.shw"));
    showWindow(midi);
    click(midi->pbOK);
    EXPECT_EQ(QString::fromUtf8(contents(configPath())).split(QLatin1Char('\n')).value(1), path("plain.shw"));
    saveAs(odd);
    showWindow(midi);
    click(midi->pbOK);
    EXPECT_EQ(dialogs->messages(), (QStringList{told, told}));
}

TEST_F(ShowFile, ALineBreakPastedIntoANameOrALabelKeepsTheShowWhole)
{
    addCue("2", "Two", "3", "", {40, 60});
    // The operator pastes a text holding a line break into cue 1's name.
    QGuiApplication::clipboard()->setText(QStringLiteral("Act\ntwo"));
    // Row 0, column 1 is the first cue's name. The click opens an in-place editor, which is then
    // found through the cell's index.
    const QModelIndex name = cues()->model()->index(0, 1);
    QTest::mouseClick(cues()->viewport(), Qt::LeftButton, {}, cues()->visualRect(name).center());
    auto* editor = qobject_cast<QLineEdit*>(cues()->indexWidget(name));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Return);
    // Guards the test itself: if the editor had dropped the line break, the checks after the
    // reload would pass without having tested anything.
    ASSERT_TRUE(cues()->Cell(0, 1).contains(QLatin1Char('\n'))) << "the paste lost its line break";
    Module1::faderLabel[2] = QStringLiteral("Side\r\nright");
    saveAs(path("breaks.shw"));

    MenuBar1::instance()->choose("FileNewShow", cueList());
    open(path("breaks.shw"));
    ASSERT_EQ(cueNumbers(), (QStringList{"1", "2"}));
    EXPECT_EQ(cues()->Cell(0, 1), "Act two");
    EXPECT_EQ(row(1).mid(0, 6), (QStringList{"2", "Two", "3", "", "40", "60"}));
    // Two spaces, because the carriage return and the line feed are each replaced by one.
    EXPECT_EQ(Module1::faderLabel[2], "Side  right");
    EXPECT_EQ(Module1::faderLabel[3], "");
}

TEST_F(ShowFile, LoadingOverUnsavedChangesOffersToSaveThemFirst)
{
    write(path("start.shw"), "<show>\n<cues>\n1,One,0,,\n2,Two,0,,\n</cues>\n</show>\n");
    write(path("other.shw"), "<show>\n<cues>\n7,Seven,0,,\n</cues>\n</show>\n");
    using Kind = fw::DialogRequest::Kind;
    struct Case {
        const char* what;
        bool change;           // the operator deletes cue 2 first
        fw::MsgResult answer;  // to "Save Show?"
        std::function<void()> load;
    };
    const Case cases[] = {
        {"Load Show, OK", true, fw::MsgResult::Ok, [this] { click(cueList()->btnLoad); }},
        {"Load Show, Cancel", true, fw::MsgResult::Cancel, [this] { click(cueList()->btnLoad); }},
        {"File > Open in the cue list, OK", true, fw::MsgResult::Ok,
         [this] { MenuBar1::instance()->choose("FileOpen", cueList()); }},
        {"File > Open in the console, Cancel", true, fw::MsgResult::Cancel,
         [this] { MenuBar1::instance()->choose("FileOpen", win()); }},
        {"Load Show with nothing changed", false, fw::MsgResult::Ok, [this] { click(cueList()->btnLoad); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Saving under a second name makes current.shw the show in use, so a save during the case
        // goes there and start.shw stays intact for the next case.
        open(path("start.shw"));
        saveAs(path("current.shw"));
        ASSERT_EQ(cueNumbers(), (QStringList{"1", "2"}));
        if (c.change) {
            cues()->SetListIndex(1);
            dialogs->answerNext(fw::MsgResult::Ok);
            click(cueList()->btnDeleteCue);
            ASSERT_EQ(cueNumbers(), QStringList{"1"});
            ASSERT_TRUE(Module1::showChanged);
        }
        // This forgets the recorded requests but not the queued answers.
        dialogs->clear();
        // Queued only when the question will be asked. An unused answer would stay in the queue
        // and be given to the next message box, in a later case.
        if (c.change) dialogs->answerNext(c.answer);
        dialogs->chooseNextFile(path("other.shw"));
        c.load();

        // First the question, then the file dialog; the load goes on either way.
        const auto& asked = dialogs->requests();
        ASSERT_EQ(asked.size(), c.change ? 2u : 1u);
        if (c.change) {
            EXPECT_EQ(asked[0].kind, Kind::Message);
            EXPECT_EQ(asked[0].text, "Save Show?");
            EXPECT_EQ(asked[0].title, "Save Show");
            EXPECT_EQ(asked[0].buttons, fw::MsgButtons::OkCancel);
        }
        EXPECT_EQ(asked.back().kind, Kind::OpenFile);
        EXPECT_EQ(cueNumbers(), QStringList{"7"});
        EXPECT_EQ(Module1::currentShowPath, path("other.shw"));
        EXPECT_FALSE(Module1::showChanged);
        const bool saved = c.change && c.answer == fw::MsgResult::Ok;
        // Cue 2 is missing from the file only if the deletion was saved. The leading line feed
        // ties the match to the start of a cue line.
        EXPECT_EQ(contents(path("current.shw")).contains("\n2,Two,"), !saved) << contents(path("current.shw")).constData();
    }
}

TEST_F(ShowFile, WhenTheSaveBeforeALoadFailsTheChangedShowStays)
{
    write(path("other.shw"), "<show>\n<cues>\n7,Seven,0,,\n</cues>\n</show>\n");
    saveAs(path("current.shw"));
    addCue("2", "New", "1", "", {});
    // The question before a load is asked only when this flag is set, so the test sets it itself.
    Module1::showChanged = true;
    // The show's file cannot be replaced: a folder stands in its place.
    ASSERT_TRUE(QFile::remove(path("current.shw")));
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("current.shw")));
    dialogs->clear();
    dialogs->answerNext(fw::MsgResult::Ok);
    dialogs->chooseNextFile(path("other.shw"));
    click(cueList()->btnLoad);
    // After the failed save the load is given up: the rows, the path and the flag below must all
    // be those of the changed show.
    EXPECT_EQ(dialogs->messages(),
              (QStringList{"Save Show?", QStringLiteral("Cant save show file: ") + path("current.shw")}));
    EXPECT_EQ(cueNumbers(), (QStringList{"1", "2"}));
    EXPECT_EQ(Module1::currentShowPath, path("current.shw"));
    EXPECT_TRUE(Module1::showChanged);
}

TEST_F(ShowFile, CancelledAndUnreadableFiles)
{
    const QString before = Module1::currentShowPath;
    click(cueList()->btnLoad); // the answerer cancels the dialog
    // A cancelled dialog names the show in use, while a chosen file that cannot be opened is named
    // itself. Neither changes the current path or the rows.
    EXPECT_EQ(dialogs->messages().value(0), QStringLiteral("Cant find show file: ") + before);
    open(path("missing.shw"));
    EXPECT_EQ(dialogs->messages().value(1), QStringLiteral("Cant open show file: ") + path("missing.shw"));
    EXPECT_EQ(Module1::currentShowPath, before);
    EXPECT_EQ(cues()->ListCount(), 1);
}

TEST_F(ShowFile, AFailedSaveKeepsTheOldFileAndTheShowInUse)
{
    saveAs(path("keep.shw"));
    const QByteArray old = contents(path("keep.shw"));
    addCue("2", "New", "1", "", {});
    Module1::showChanged = true;
    QDir(home.path()).mkdir(QStringLiteral("blocked.shw")); // a folder where the file should go
    saveAs(path("blocked.shw"));
    EXPECT_EQ(dialogs->messages().value(0), QStringLiteral("Cant save show file: ") + path("blocked.shw"));
    EXPECT_TRUE(Module1::showChanged);
    EXPECT_EQ(Module1::currentShowPath, path("keep.shw"));
    EXPECT_EQ(contents(path("keep.shw")), old);

    saveAs(QString()); // the operator cancels the save dialog: nothing happens
    EXPECT_TRUE(Module1::showChanged);
    // Still the one message from the failed save: cancelling adds none.
    EXPECT_EQ(dialogs->messages().size(), 1);

    click(cueList()->btnSave); // Save Show writes the current file without asking
    EXPECT_FALSE(Module1::showChanged);
    EXPECT_TRUE(contents(path("keep.shw")).contains("2,New,1,"));
}

// The flag is cleared in the constructor because the test framework runs that before SetUp. Each
// test can then write its show and configuration files first and start the console itself.
class StartWithShow : public ShowFile {
protected:
    StartWithShow() { startInSetUp = false; }
};

TEST_F(StartWithShow, TheStoredShowIsLoadedAndShown)
{
    write(path("stored.shw"), "<show>\n<cues>\n1,Preset,0,,50\n2,Next,2,,\n</cues>\n<patch>\n1:1\n</patch>\n</show>\n");
    writeConfigFile({"0", path("stored.shw"), "stored.shw", "0 MIDIenabled", "0", "0"});
    startConsole();
    EXPECT_EQ(win()->lblCurrCue->text(), "Preset");
    // The first cue is both live and next. The current cue's label shows the name alone, the next
    // cue's label number and name.
    EXPECT_EQ(win()->lblNextCue->text(), "1 Preset");
    EXPECT_EQ(Module1::chanLevel[1], 50);
    EXPECT_EQ(cueList()->windowTitle(), "Cue List: stored.shw");
    const auto cmds = sent();
    // Fatal, because the lines below index the first four commands.
    ASSERT_GE(cmds.size(), 4u);
    EXPECT_EQ(cmds[0].text, "B 3");
    EXPECT_EQ(cmds[1].text, "*");
    // Hexadecimal 18 is 24, the top channel when the patch reaches no higher.
    EXPECT_EQ(cmds[2].text, "N 18 20");
    // The first value written at address 0 is channel 1: 50 * 255 / 100 = 127.5, rounded up to
    // 128, which is 80 in hexadecimal.
    EXPECT_TRUE(cmds[3].text.startsWith("W 0 80 "));
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

TEST_F(StartWithShow, ClosingOffersToSaveAChangedShowAndWritesTheConfiguration)
{
    write(path("s.shw"), "<show>\n<cues>\n1,One,0,,\n</cues>\n</show>\n");
    writeConfigFile({"0", path("s.shw"), "s.shw", "0 MIDIenabled", "0", "0"});
    startConsole();
    addCue("2", "Added", "1", "", {});
    Module1::showChanged = true;
    // Removed so that finding the file after the close proves that closing wrote it.
    removeConfigFile();
    dialogs->answerNext(fw::MsgResult::Cancel);
    win()->close();
    ASSERT_EQ(dialogs->requests().size(), 1u);
    EXPECT_EQ(dialogs->requests()[0].text, "Save Show?");
    EXPECT_EQ(dialogs->requests()[0].title, "Save Show");
    // Cancel skips the save but does not stop the close: the configuration is still written and
    // the port is closed.
    EXPECT_FALSE(contents(path("s.shw")).contains("Added"));
    EXPECT_TRUE(QFile::exists(configPath()));
    EXPECT_FALSE(win()->Serial1->IsOpen());
}

TEST_F(StartWithShow, ClosingWithOkSavesToTheCurrentShow)
{
    write(path("s.shw"), "<show>\n<cues>\n1,One,0,,\n</cues>\n</show>\n");
    writeConfigFile({"0", path("s.shw"), "s.shw", "0 MIDIenabled", "0", "0"});
    startConsole();
    addCue("2", "Added", "1", "", {});
    Module1::showChanged = true;
    dialogs->answerNext(fw::MsgResult::Ok);
    win()->close();
    // The save goes to the path that the configuration named at the start. The text matched is the
    // new cue's number, name and time.
    EXPECT_TRUE(contents(path("s.shw")).contains("2,Added,1,"));
}

} // namespace

// A cue list cell still being typed into (no Return yet) when the operator
// saves, loads a cue, records, steps or exports: what was typed is what the
// action reads. The cue list's buttons and the console's controls take no
// focus, so nothing else ends the edit first.
#include "console_fixture.h"

#include "console/menubar.h"
#include "console/win_main.h"
#include "cuelist/win_cuelist.h"
#include "cuelist/win_export.h"
#include "cuelist/win_newcue.h"
#include "platform/framework/listbox.h"
#include "showdata/module1_routines.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <functional>

namespace {

// Uses the console as the base fixture starts it, including its first cue; the tests type into
// that row and into rows they add.
class OpenEdit : public ConsoleTest {
protected:
    fw::ListBox* list() const { return cueList()->ListBox1; }
    QString path(const char* name) const { return home.filePath(QString::fromLatin1(name)); }
    // A file that cannot be opened is recorded as a failure and reads as empty. EXPECT is used
    // because an ASSERT cannot stand in a function that returns a value.
    static QByteArray contents(const QString& p)
    {
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << p.toStdString();
        return f.readAll();
    }

    // The operator clicks a cell and types over its text, without Return.
    QLineEdit* startTyping(int r, int c, const QString& text)
    {
        const QModelIndex index = list()->model()->index(r, c);
        // A cell outside the viewport has no spot to click, so it is scrolled into view before its
        // rectangle is asked for.
        list()->scrollTo(index);
        // The pause before the click is longer than the double-click time, so two clicks on the
        // same cell, as in consecutive cases, are not taken for a double click.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(index).center(),
                          QApplication::doubleClickInterval() + 1);
        auto* editor = qobject_cast<QLineEdit*>(list()->indexWidget(index));
        EXPECT_NE(editor, nullptr) << "no editor on " << r << "," << c;
        if (!editor) return nullptr;
        // With the old text selected, the first key replaces it. No Return follows, so the text is
        // still in the editor when the caller acts.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        EXPECT_TRUE(list()->IsEditing());
        return editor;
    }
};

// The typed name has to reach the cell before the file is written. If the edit ended afterwards,
// the list would look right while the file kept the old name.
TEST_F(OpenEdit, EverySaveStoresTheNameStillBeingTyped)
{
    // The answer to the file dialog is queued before the menu opens it. This first save gives the
    // show a path, so the later plain saves have a file to go to.
    dialogs->chooseNextFile(path("show.shw"));
    MenuBar1::instance()->choose(QStringLiteral("FileSaveAs"), cueList());
    ASSERT_EQ(Module1::currentShowPath, path("show.shw"));

    struct Case {
        const char* what;
        const char* typed;
        const char* file; // where the save goes
        std::function<void(QLineEdit* editor)> save;
    };
    // The names all differ, so text left by an earlier case cannot satisfy a later one. The order
    // matters too: Save As moves the show to other.shw, which is why the Ctrl+S case after it
    // expects that file.
    const Case cases[] = {
        {"the Save Show button", "Acttwo", "show.shw", [this](QLineEdit*) { click(cueList()->btnSave); }},
        {"File > Save in the cue list", "Actthree", "show.shw",
         [this](QLineEdit*) { MenuBar1::instance()->choose(QStringLiteral("FileSave"), cueList()); }},
        {"File > Save in the console", "Actfour", "show.shw",
         [this](QLineEdit*) { MenuBar1::instance()->choose(QStringLiteral("FileSave"), win()); }},
        {"File > Save As...", "Actfive", "other.shw",
         [this](QLineEdit*) {
             dialogs->chooseNextFile(path("other.shw"));
             MenuBar1::instance()->choose(QStringLiteral("FileSaveAs"), cueList());
         }},
        {"Ctrl+S typed in the cell", "Actsix", "other.shw",
         [this](QLineEdit* editor) {
             // The shortcut of File > Save, as typed into the cell's editor.
             QAction* save = MenuBar1::instance()->item(QStringLiteral("FileSave"));
             // An ASSERT inside the lambda leaves only the lambda; the loop goes on to its own
             // checks.
             ASSERT_NE(save, nullptr);
             ASSERT_EQ(save->shortcut(), QKeySequence(QKeySequence::Save));
             cueList()->activateWindow();
             // Qt matches shortcuts against the active window, so the key must wait until the cue
             // list is active.
             ASSERT_TRUE(QTest::qWaitForWindowActive(cueList()));
             editor->setFocus();
             QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QLineEdit* editor = startTyping(0, 1, QString::fromLatin1(c.typed));
        ASSERT_NE(editor, nullptr);
        // Typing alone already marks the show as changed, before the edit has ended.
        ASSERT_TRUE(Module1::showChanged);
        c.save(editor);
        EXPECT_FALSE(list()->IsEditing());
        EXPECT_EQ(list()->Cell(0, 1), QString::fromLatin1(c.typed));
        EXPECT_EQ(cueList()->lblStatus->text(), QStringLiteral("Saved: ") + path(c.file));
        // The leading line break ties the match to the row of cue 1: for the first case the file
        // must contain "1,Acttwo,0,," at the start of a line.
        EXPECT_TRUE(contents(path(c.file)).contains(QByteArray("\n1,") + c.typed + ",0,,"))
            << contents(path(c.file)).constData();
        // Ending the edit must not mark the show as changed again once it has been saved.
        EXPECT_FALSE(Module1::showChanged);
    }
}

TEST_F(OpenEdit, TheCloseSavesTheNameStillBeingTyped)
{
    dialogs->chooseNextFile(path("show.shw"));
    MenuBar1::instance()->choose(QStringLiteral("FileSaveAs"), cueList());
    ASSERT_NE(startTyping(0, 1, QStringLiteral("Acttwo")), nullptr);
    // Drops earlier messages so that the comparison below proves the close asked just one
    // question. The answer is queued before close(), which asks while it runs.
    dialogs->clear();
    dialogs->answerNext(fw::MsgResult::Ok);
    win()->close();
    EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("Save Show?")});
    EXPECT_TRUE(contents(path("show.shw")).contains("\n1,Acttwo,0,,"));
}

// The cases share one console and run in order, so cells typed in earlier cases keep their text. A
// case that depends on the current cue sets it in its before step.
TEST_F(OpenEdit, LoadsRecordingSteppingAndExportReadTheCellStillBeingTyped)
{
    // Cue 1 is row 0, so these become rows 1 and 2. Channel n is in column n + 3: a case typing
    // into column 5 checks level 2.
    addCue("2", "Two", "0", "", {10});
    addCue("3", "Three", "0", "", {20});
    ASSERT_EQ(Module1::currentCueIndex, 0);
    sent();

    // The click that opens the editor also selects its row.
    struct Case {
        const char* what;
        std::function<void()> before; // set up before the operator clicks the cell
        int row;                      // the row whose cell is being typed into
        int column;
        const char* typed;
        std::function<void()> act;
        std::function<void()> check;
    };
    const auto nothing = [] {};
    const Case cases[] = {
        {"To Live", nothing, 1, 4, "70", [this] { click(cueList()->btnToLive); },
         [this] {
             EXPECT_EQ(Module1::chanLevel[1], 70);
             // The slider runs upside down: level 70 is slider position 30. The last frame sent
             // must carry 70 * 255 / 100 = 178.5, rounded to 179, for channel 1.
             EXPECT_EQ(100 - win()->Slider1[0]->value(), 70);
             const auto f = frames();
             ASSERT_FALSE(f.empty());
             EXPECT_EQ(f.back()[0], 179);
         }},
        {"To Blind", nothing, 2, 5, "40", [this] { click(cueList()->btnToBlind); },
         [] { EXPECT_EQ(Module1::blindLevel[2], 40); }},
        {"Record Cue", nothing, 2, 1, "Finale", [this] { click(cueList()->btnSaveCue); },
         [] {
             // The new cue window takes its name from the selected row, so it shows whether the
             // edit was stored before the window was filled. It is hidden again so that it does
             // not stay in front for the next cases.
             EXPECT_EQ(winNewCue::instance()->txtCueName->text(), "Finale");
             winNewCue::instance()->hide();
         }},
        {"Load Next on the console", [] { Module1::currentCueIndex = 0; }, 1, 6, "33",
         [this] { click(win()->pbLoadNext); },
         [] {
             EXPECT_EQ(Module1::currentCueIndex, 1);
             EXPECT_EQ(Module1::blindLevel[3], 33);
         }},
        {"Load Prev on the console", [] { Module1::currentCueIndex = 1; }, 0, 7, "44",
         [this] { click(win()->pbLoadPrev); },
         [] {
             EXPECT_EQ(Module1::currentCueIndex, 0);
             EXPECT_EQ(Module1::blindLevel[4], 44);
         }},
        {"Go to a cue from the command line", nothing, 2, 8, "55", [this] { typeKeys(win(), QStringLiteral("3g")); },
         [] {
             // Typing 3g goes to cue number 3, which is row 2; the index counts from 0.
             EXPECT_EQ(Module1::currentCueIndex, 2);
             EXPECT_EQ(Module1::blindLevel[5], 55);
         }},
        {"Copy in the export window",
         [this] {
             // The export window is opened and filled before the cell is clicked, because opening
             // it later could take the focus and end the edit by itself. The cue list is then made
             // active again for that click.
             win()->doExport();
             winExport* w = winExport::instance();
             w->txtFirstCue->setText(QStringLiteral("2"));
             w->txtLastCue->setText(QStringLiteral("2"));
             w->txtPreset->setText(QStringLiteral("1"));
             cueList()->activateWindow();
             QCoreApplication::processEvents();
         },
         1, 4, "100",
         // Pressed as the accessibility tree presses it: the focus stays in
         // the cell.
         [] { winExport::instance()->pbCopy->click(); },
         [this] {
             EXPECT_EQ(winExport::instance()->lblMsg->text(), "1 cues copied to presets 01 thru 01");
             sent();
             // Cue 2 held 70 in this cell since the first case, which would give 179; 255 proves
             // that the newly typed 100 was exported.
             EXPECT_EQ(emu->byte(0x200), 255);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to come before startTyping(): the step may change windows or the current cue, and
        // the edit must still be open when the action starts.
        c.before();
        ASSERT_NE(startTyping(c.row, c.column, QString::fromLatin1(c.typed)), nullptr);
        // Clears out commands sent so far, so what the case reads afterwards comes from its own
        // action.
        sent();
        c.act();
        EXPECT_FALSE(list()->IsEditing());
        EXPECT_EQ(list()->Cell(c.row, c.column), QString::fromLatin1(c.typed));
        c.check();
        // A timer left running by one case could otherwise go on changing levels during the next.
        win()->Timer1->stop();
    }
}

} // namespace

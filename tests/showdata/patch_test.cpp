// The patch window as the operator uses it: typing addresses into the list,
// OK with its checks and messages, One to One, and what the emulated DMX
// interface receives afterwards.
#include "console_fixture.h"

#include "console/menubar.h"
#include "console/win_main.h"
#include "cuelist/win_cuelist.h"
#include "platform/framework/listbox.h"
#include "showdata/module1_routines.h"
#include "showdata/win_patch.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <utility>
#include <vector>

namespace {

class PatchWindow : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        window()->show();
        QCoreApplication::processEvents();
        sent();
    }

    static WinPatch* window() { return WinPatch::instance(); }
    static fw::ListBox* list() { return window()->ListBox1; }

    // Clicks cell (row, column) of the list; returns the editor it opened.
    static QLineEdit* clickCell(int row, int column)
    {
        const QModelIndex index = list()->model()->index(row, column);
        list()->scrollTo(index);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(index).center());
        return qobject_cast<QLineEdit*>(list()->indexWidget(index));
    }

    // The operator replaces the addresses of fader row + 1.
    static void typeAddresses(int row, const QString& text, bool pressReturn = true)
    {
        QLineEdit* editor = clickCell(row, 1);
        ASSERT_NE(editor, nullptr) << "no editor on row " << row;
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, text);
        if (pressReturn) QTest::keyClick(editor, Qt::Key_Return);
    }

    static void expectDesignRows(const char* when)
    {
        ASSERT_EQ(list()->ListCount(), 24) << when;
        for (int r = 0; r < 24; ++r) {
            EXPECT_EQ(list()->Cell(r, 0), QString::number(r + 1)) << when;
            EXPECT_EQ(list()->Cell(r, 1), QString::number(r + 1)) << when;
        }
    }

    QStringList texts(const std::vector<DmxEmulator::Command>& cmds)
    {
        QStringList out;
        for (const auto& c : cmds) out << QString::fromLatin1(c.text);
        return out;
    }
};

TEST_F(PatchWindow, OpensWithTheDesignRowsAndControls)
{
    WinPatch* w = window();
    EXPECT_EQ(w->windowTitle(), "Patch");
    EXPECT_EQ(w->size(), QSize(300, 411));
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);

    const struct {
        const char* name;
        QRect geometry;
    } controls[] = {
        {"PushButtonOk", {231, 379, 64, 22}}, {"PushButton1", {46, 379, 105, 22}},
        {"ListBox1", {5, 5, 290, 334}},       {"StaticText1", {11, 343, 284, 33}},
        {"lblTopDMX", {5, 379, 40, 20}},
    };
    for (const auto& c : controls) {
        auto* control = w->findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(control->geometry(), c.geometry) << c.name;
    }
    EXPECT_EQ(w->PushButtonOk->text(), "OK");
    EXPECT_FALSE(w->PushButtonOk->isDefault());
    EXPECT_EQ(w->PushButton1->text(), "One to One");
    EXPECT_EQ(w->StaticText1->text(), "Separate multiple DMX channels with a comma.\n"
                                      "A DMX channel may be assigned to only one fader.");
    EXPECT_EQ(w->lblTopDMX->text(), "24");

    EXPECT_EQ(list()->ColumnCount(), 2);
    EXPECT_EQ(list()->Heading(0), "Fader");
    EXPECT_EQ(list()->Heading(1), "DMX channel(s)");
    EXPECT_TRUE(list()->horizontalHeader()->isVisible());
    EXPECT_EQ(list()->ColumnWidthOf(0), 40);
    // Column 1 takes the rest of the list's width.
    EXPECT_EQ(list()->ColumnWidthOf(0) + list()->ColumnWidthOf(1), list()->viewport()->width());
    expectDesignRows("at creation");
}

TEST_F(PatchWindow, TypedBlanksGoWhenTheEditEndsAndFaderNumbersStayPut)
{
    typeAddresses(2, QStringLiteral("3, 4"));
    EXPECT_EQ(list()->Cell(2, 1), "3,4");
    EXPECT_FALSE(list()->IsEditing());
    EXPECT_EQ(list()->ListIndex(), 2); // the click also selects the row

    typeAddresses(3, QStringLiteral(" 7 ,  8 , 9 "));
    EXPECT_EQ(list()->Cell(3, 1), "7,8,9");

    // Column 0 is never edited; the click just selects the row.
    EXPECT_EQ(clickCell(5, 0), nullptr);
    EXPECT_FALSE(list()->IsEditing());
    EXPECT_EQ(list()->ListIndex(), 5);
    EXPECT_EQ(list()->Cell(5, 0), "6");

    // Nothing is confirmed yet: the output still uses the old patch.
    EXPECT_EQ(Module1::patch[3], "3");
    EXPECT_FALSE(Module1::showChanged);
    EXPECT_TRUE(sent().empty());
}

TEST_F(PatchWindow, RefusedPatchShowsTheLastErrorAndChangesNothing)
{
    const struct {
        std::vector<std::pair<int, const char*>> cells; // row, typed text
        const char* message;
    } cases[] = {
        {{{0, "0"}}, " Bad DMX channel: 0 must be 1 thru 512 "},
        {{{0, "-3"}}, " Bad DMX channel: -3 must be 1 thru 512 "},
        {{{0, "abc"}}, " Bad DMX channel: abc must be 1 thru 512 "},
        {{{0, "600"}}, " Bad DMX channel: 600 must be 1 thru 512"},
        {{{0, "512.5"}}, " Bad DMX channel: 512.5 must be 1 thru 512"},
        {{{1, "1"}}, "DMX channel used more than once: 1"},          // fader 1 has it
        {{{4, "5,5"}}, "DMX channel used more than once: 5"},
        {{{1, "1.5"}}, "DMX channel used more than once: 1.5"},      // 1.5 drives address 1
        {{{0, "1,"}}, " Bad DMX channel:  must be 1 thru 512 "},     // empty last element
        {{{0, ",1"}}, " Bad DMX channel:  must be 1 thru 512 "},
        {{{1, "0"}, {19, "600"}}, " Bad DMX channel: 600 must be 1 thru 512"}, // row 20 wins
        {{{1, "600"}, {19, "0"}}, " Bad DMX channel: 0 must be 1 thru 512 "},
        {{{2, "2"}, {3, "700,1"}}, "DMX channel used more than once: 1"},     // last element wins
    };
    WinPatch* w = window();
    for (const auto& c : cases) {
        std::string what;
        for (const auto& [row, text] : c.cells) what += std::to_string(row) + ":" + text + " ";
        dialogs->clear();
        for (const auto& [row, text] : c.cells) typeAddresses(row, QString::fromLatin1(text));
        click(w->PushButtonOk);
        EXPECT_EQ(dialogs->messages(), QStringList{QString::fromLatin1(c.message)}) << what;
        EXPECT_TRUE(w->isVisible()) << what;
        EXPECT_FALSE(Module1::showChanged) << what;
        EXPECT_EQ(Module1::topDMXchannel, 24) << what;
        EXPECT_EQ(w->lblTopDMX->text(), "24") << what;
        for (int f = 1; f <= 24; ++f) EXPECT_EQ(Module1::patch[f], QString::number(f)) << what;
        for (const auto& [row, text] : c.cells) EXPECT_EQ(list()->Cell(row, 1), text) << what;
        EXPECT_TRUE(sent().empty()) << what;
        click(w->PushButton1); // back to the identity for the next case
        sent();
    }

    // OK writes the blank-free text back into the cells even when it refuses
    // (a show file may bring blanks the editor never saw).
    dialogs->clear();
    list()->SetCell(6, 1, QStringLiteral(" 7 , 600"));
    list()->SetCell(7, 1, QStringLiteral("8 "));
    click(w->PushButtonOk);
    EXPECT_EQ(dialogs->messages(), QStringList{" Bad DMX channel: 600 must be 1 thru 512"});
    EXPECT_EQ(list()->Cell(6, 1), "7,600");
    EXPECT_EQ(list()->Cell(7, 1), "8");
    EXPECT_EQ(Module1::patch[7], "7");
}

TEST_F(PatchWindow, AcceptedPatchGoesToTheOutput)
{
    typeAddresses(0, QStringLiteral("100"));
    // The operator is still typing when pressing OK: the text counts.
    typeAddresses(1, QStringLiteral("2, 30"), /*pressReturn=*/false);
    click(window()->PushButtonOk);

    EXPECT_TRUE(dialogs->messages().isEmpty());
    EXPECT_FALSE(window()->isVisible());
    EXPECT_EQ(Module1::patch[1], "100");
    EXPECT_EQ(Module1::patch[2], "2,30");
    EXPECT_EQ(Module1::patch[3], "3");
    EXPECT_EQ(list()->Cell(1, 1), "2,30"); // the rows stay after hiding
    EXPECT_TRUE(Module1::showChanged);
    EXPECT_EQ(Module1::topDMXchannel, 100);
    EXPECT_EQ(window()->lblTopDMX->text(), "100");
    EXPECT_EQ(texts(sent()), QStringList{"N 64 20"});

    moveFader(0, 100);
    moveFader(1, 40);
    const auto f = frames();
    ASSERT_EQ(f.size(), 2u);
    ASSERT_EQ(f[1].size(), 100u);
    EXPECT_EQ(f[1][99], 255); // fader 1 now drives address 100 ...
    EXPECT_EQ(f[1][0], 0);    // ... and no longer address 1
    EXPECT_EQ(f[1][1], 102);
    EXPECT_EQ(f[1][29], 102);
    EXPECT_EQ(emu->byte(99), 255);
    EXPECT_EQ(emu->byte(0), 0);
    EXPECT_EQ(emu->byte(29), 102);
}

TEST_F(PatchWindow, EmptyCellAndFractionAreAccepted)
{
    typeAddresses(2, QString());         // fader 3 drives nothing
    typeAddresses(0, QStringLiteral("1.5"));
    click(window()->PushButtonOk);

    EXPECT_TRUE(dialogs->messages().isEmpty());
    EXPECT_EQ(Module1::patch[3], "");
    EXPECT_EQ(Module1::patch[1], "1.5");
    EXPECT_EQ(window()->lblTopDMX->text(), "24");
    EXPECT_EQ(texts(sent()), QStringList{"N 18 20"});

    moveFader(2, 100);
    moveFader(0, 100);
    const auto f = frames();
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0], std::vector<int>(24, 0)); // fader 3 changed no address
    EXPECT_EQ(f[1][0], 255);                  // 1.5 drives address 1
    EXPECT_EQ(f[1][2], 0);
}

TEST_F(PatchWindow, OneToOneSendsTheCountAtOnceButKeepsThePatchUntilOk)
{
    typeAddresses(0, QStringLiteral("100"));
    click(window()->PushButtonOk);
    ASSERT_EQ(Module1::patch[1], "100");
    sent();
    Module1::showChanged = false;
    window()->show();

    typeAddresses(4, QStringLiteral("77"));
    click(window()->PushButton1);
    EXPECT_EQ(texts(sent()), QStringList{"N 18 20"});
    EXPECT_EQ(Module1::topDMXchannel, 24);
    EXPECT_EQ(window()->lblTopDMX->text(), "24");
    expectDesignRows("after One to One");
    EXPECT_EQ(Module1::patch[1], "100");
    EXPECT_FALSE(Module1::showChanged);

    // The output keeps the old patch: fader 1 drives address 100, beyond the
    // frame now, and address 1 stays dark.
    moveFader(0, 100);
    const auto f = frames();
    ASSERT_EQ(f.size(), 1u);
    ASSERT_EQ(f[0].size(), 24u);
    EXPECT_EQ(f[0][0], 0);
    EXPECT_EQ(Module1::DMXdata[100], 255);
}

TEST_F(PatchWindow, CloseBoxDiscardsTheEditedRows)
{
    typeAddresses(4, QStringLiteral("77"));
    QPointer<WinPatch> old = window();
    old->close();
    EXPECT_FALSE(WinPatch::exists());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());

    WinPatch* fresh = WinPatch::instance();
    EXPECT_FALSE(fresh->isVisible()); // a reference alone does not show it
    expectDesignRows("after the close box");
    EXPECT_EQ(fresh->lblTopDMX->text(), "24");
    EXPECT_EQ(Module1::patch[5], "5");
    EXPECT_TRUE(sent().empty());
}

TEST_F(PatchWindow, AWindowClosedByItsCloseBoxComesBackWithThePatchInForce)
{
    const QString show = home.filePath(QStringLiteral("wide.shw"));
    {
        QFile f(show);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray text = "<show>\n<cues>\n1,One,0,,50\n</cues>\n<patch>\n1:40,41\n";
        for (int i = 2; i <= 24; ++i) text += QByteArray::number(i) + ':' + QByteArray::number(i) + '\n';
        f.write(text + "</patch>\n</show>\n");
    }
    dialogs->chooseNextFile(show);
    click(WinCueList::instance()->btnLoad);
    ASSERT_EQ(Module1::patch[1], "40,41");

    MenuBar1::instance()->choose(QStringLiteral("EditPatch"), win());
    ASSERT_EQ(list()->Cell(0, 1), "40,41");
    QPointer<WinPatch> old = window();
    old->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(old.isNull());

    // Save Show stores the patch the console drives.
    click(WinCueList::instance()->btnSave);
    QFile f(show);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    EXPECT_TRUE(saved.contains("\n1:40,41\n2:2\n")) << saved.constData();

    // Opened again, the window shows it, and its OK keeps it.
    MenuBar1::instance()->choose(QStringLiteral("EditPatch"), win());
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(list()->Cell(0, 1), "40,41");
    for (int r = 1; r < 24; ++r) EXPECT_EQ(list()->Cell(r, 1), QString::number(r + 1));
    EXPECT_EQ(window()->lblTopDMX->text(), "41");
    sent();
    click(window()->PushButtonOk);
    EXPECT_FALSE(window()->isVisible());
    EXPECT_EQ(Module1::patch[1], "40,41");
    EXPECT_EQ(Module1::topDMXchannel, 41);
    EXPECT_EQ(texts(sent()), QStringList{QStringLiteral("N 29 20")});
}

TEST_F(PatchWindow, RestoreShowsTheCurrentFrameLength)
{
    window()->setWindowState(Qt::WindowMinimized);
    Module1::topDMXchannel = 77; // set without the label, as start-up does
    window()->setWindowState(Qt::WindowNoState);
    EXPECT_EQ(window()->lblTopDMX->text(), "77");
}

} // namespace

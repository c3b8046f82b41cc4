// The DMX setup window as the operator uses it: choosing a port in the
// pop-up, Ok, the query and free commands, and what the emulated interface
// receives.
#include "console_fixture.h"

#include "console/win_main.h"
#include "platform/serial/serialport.h"
#include "showdata/module1_routines.h"
#include "showdata/win_config.h"
#include "wait.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <vector>

namespace {

// A path that names no device, so opening it fails. Tests put it second in the port list, which
// makes it row 1 beside the emulator at row 0.
const QString kBadPort = QStringLiteral("/nonexistent/tty-tarvelin");

// Tests here start the console themselves, because the port list in the environment and the
// configuration file must be settled before the start-up reads them.
class DmxSetup : public ConsoleTest {
protected:
    // Set in the constructor because GoogleTest builds the fixture before it calls SetUp, where
    // the console would otherwise be started.
    DmxSetup() { startInSetUp = false; }

    // A run whose configuration names port 0, the emulator (the fixture's
    // configuration file).
    void startWithPortZero() { startConsole(); }
    // A first run: no configuration file.
    void startFirstRun()
    {
        // Must come before the start, or the start-up would find port 0 in the fixture's file and
        // not ask for a port.
        removeConfigFile();
        startConsole();
    }

    QByteArray configFile() const
    {
        QFile f(configPath());
        // A missing file reads as empty bytes, so a startsWith check on it fails as an ordinary
        // expectation.
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll();
    }

    // Fetches the current instance at each call. Closing the window ends that instance and the
    // next call makes a new one, so don't hold a plain pointer across a close.
    static winConfig* window() { return winConfig::instance(); }

    // The operator opens the pop-up and clicks a row.
    static void choosePort(int row)
    {
        QComboBox* menu = window()->PopupMenu1;
        // A failed ASSERT leaves just this helper; the calling test carries on.
        ASSERT_LT(row, menu->count());
        // The list has to be on screen before its row rectangles can be used. Clicking in it
        // counts for Qt as a user's choice, which setCurrentIndex would not.
        menu->showPopup();
        QAbstractItemView* view = menu->view();
        const QRect r = view->visualRect(view->model()->index(row, 0));
        ASSERT_TRUE(r.isValid());
        // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
        // view itself.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        QCoreApplication::processEvents();
    }

    // Runs the event loop until the results field shows something else.
    static QString resultsAfter(const QString& before)
    {
        // Pass the text shown now as before; with any other text the wait ends at once. On a
        // timeout the failure is recorded and the unchanged text is still returned.
        EXPECT_TRUE(tv::eventually([&] { return window()->txtResults->toPlainText() != before; }, 2000))
            << "the results field still shows " << before.toStdString();
        return window()->txtResults->toPlainText();
    }

    // Typed key by key; a character beyond ASCII arrives as a key event
    // carrying its text, as from a keyboard layout or input method.
    static void typeText(QWidget* field, const QString& text)
    {
        // Goes by UTF-16 unit: the ë of "Zoë" is 0xEB, so it takes the second branch, while Z and
        // o are clicked as keys. A character beyond the basic plane would be split into two
        // events.
        for (QChar ch : text) {
            if (ch.unicode() < 0x80) {
                QTest::keyClicks(field, QString(ch));
            } else {
                // The line edit inserts the event's text, so the key code can stay unknown.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                QCoreApplication::sendEvent(field, &press);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                QCoreApplication::sendEvent(field, &release);
            }
        }
    }

    // Keeps the order but drops speed and termination, so a whole exchange can be compared with a
    // plain list.
    static std::vector<QByteArray> texts(const std::vector<DmxEmulator::Command>& commands)
    {
        std::vector<QByteArray> out;
        for (const auto& c : commands) out.push_back(c.text);
        return out;
    }
};

TEST_F(DmxSetup, WindowLayout)
{
    startWithPortZero();
    winConfig* w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Configure DMX"));
    EXPECT_EQ(w->size(), QSize(343, 506));
    EXPECT_EQ(w->minimumSize(), QSize(64, 64));
    EXPECT_EQ(w->maximumSize(), QSize(32000, 32000));
    struct Control {
        const char* name;
        QRect geometry;
        // Null means the text is not checked, as for the port count, which depends on the system;
        // "" means the control must show nothing.
        const char* text;
    };
    const std::vector<Control> controls = {
        {"StaticText1", {12, 6, 429, 20}, "Configure DMX interface"},
        {"StaticText2", {0, 29, 220, 20}, "Number of serial ports on this system:"},
        {"StaticText3", {252, 29, 34, 20}, nullptr},
        {"StaticText4", {12, 54, 263, 29}, "Select which port the 7730-K DMX interface is connected to:"},
        {"PopupMenu1", {12, 88, 255, 20}, nullptr},
        {"PushButton1", {274, 84, 59, 28}, "Ok"},
        {"StaticText5", {12, 114, 289, 23}, ""},
        {"PushButton2", {164, 141, 169, 28}, "Query DMX interface"},
        {"txtCommand", {12, 436, 311, 26}, ""},
        {"pbSendCommand", {12, 468, 183, 28}, "Send command to 7730-K"},
        {"StaticText7", {12, 416, 117, 20}, "7730-K command:"},
        {"txtResults", {12, 173, 321, 237}, "Query Results"},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        auto* widget = w->findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), c.geometry);
        if (!c.text) continue;
        QString shown;
        if (auto* l = qobject_cast<QLabel*>(widget)) shown = l->text();
        else if (auto* b = qobject_cast<QPushButton*>(widget)) shown = b->text();
        else if (auto* e = qobject_cast<QLineEdit*>(widget)) shown = e->text();
        else if (auto* t = qobject_cast<QPlainTextEdit*>(widget)) shown = t->toPlainText();
        EXPECT_EQ(shown, QString::fromUtf8(c.text));
    }
    EXPECT_TRUE(w->PushButton1->font().bold());
    EXPECT_TRUE(w->StaticText4->font().bold());
    EXPECT_FALSE(w->PushButton2->font().bold());
    EXPECT_EQ(w->txtResults->palette().color(QPalette::Base), QColor(255, 255, 224));
    EXPECT_FALSE(w->txtResults->isReadOnly());
}

TEST_F(DmxSetup, OpensWithThePortsListedAndTheStoredRowSelected)
{
    // Colon-separated, and set before the start so that the start-up and the window see the same
    // two ports.
    qputenv("TARVELIN_SERIAL_PORTS", (emu->slavePath() + QLatin1Char(':') + kBadPort).toLocal8Bit());
    startWithPortZero();
    const QStringList ports = serial::SystemPorts();
    ASSERT_GE(ports.size(), 2);

    struct Case {
        int stored;
        int selected;
    };
    // With two ports the last case stores 2, one past the last row, and like -1 it must select
    // nothing.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{-1, -1}, Case{int(ports.size()), -1}}) {
        SCOPED_TRACE(c.stored);
        // Closed by its close box, the window is made afresh on the next use.
        QPointer<winConfig> old = window();
        // If the old window is already deleted, old turns null, so a new window at the same
        // address can't be mistaken for it.
        old->close();
        EXPECT_FALSE(winConfig::exists());
        // Set while no window exists, because the window picks its row from this value when it is
        // made.
        Module1::currentPortNumber = c.stored;
        winConfig* w = window();
        EXPECT_NE(w, old.data());
        EXPECT_EQ(w->StaticText3->text(), QString::number(ports.size()));
        ASSERT_EQ(w->PopupMenu1->count(), ports.size());
        for (int i = 0; i < ports.size(); ++i) EXPECT_EQ(w->PopupMenu1->itemText(i), ports[i]);
        EXPECT_EQ(w->PopupMenu1->currentIndex(), c.selected);
        // Selecting the stored row is not the operator's choice: no port is
        // opened or closed for it, and the status line stays empty.
        EXPECT_EQ(w->StaticText5->text(), QString());
        EXPECT_EQ(Module1::currentPortNumber, c.stored);
        EXPECT_TRUE(win()->Serial1->IsOpen());
        EXPECT_EQ(win()->Serial1->PortIndex(), 0);
    }
    // Only the start-up opened the port and sent the set-up, once.
    EXPECT_EQ(texts(sent()), (std::vector<QByteArray>{"B 3", "*"}));
}

TEST_F(DmxSetup, ChoosingThePortOpensItAndOkSendsTheSetUpOnce)
{
    startFirstRun();
    ASSERT_TRUE(window()->isVisible()); // the start-up asks for a port
    EXPECT_EQ(window()->PopupMenu1->currentIndex(), -1);
    EXPECT_FALSE(win()->Serial1->IsOpen());

    choosePort(0);
    EXPECT_EQ(window()->StaticText5->text(), QStringLiteral("0 ") + emu->slavePath() + QStringLiteral(" Port Open\r"));
    EXPECT_EQ(Module1::currentPortNumber, 0);
    EXPECT_TRUE(win()->Serial1->IsOpen());
    EXPECT_TRUE(sent().empty()) << "choosing a port sends nothing";
    EXPECT_FALSE(QFile::exists(configPath())) << "choosing a port writes no configuration";

    window()->PushButton1->click();
    EXPECT_FALSE(window()->isVisible());
    EXPECT_TRUE(configFile().startsWith("0\n")) << configFile().toStdString();
    // The set-up, then the channel count and the frame the console shows.
    const auto setUp = sent();
    ASSERT_EQ(setUp.size(), 4u);
    EXPECT_EQ(setUp[0].text, "B 3");
    EXPECT_EQ(setUp[1].text, "*");
    EXPECT_EQ(setUp[2].text, "N 18 20");
    EXPECT_EQ(setUp[3].text, "W 0 " + QByteArray("0 ").repeated(24));
    EXPECT_EQ(setUp[0].baud, 9600);
    for (size_t i = 1; i < setUp.size(); ++i) EXPECT_EQ(setUp[i].baud, 57600);
    EXPECT_TRUE(Module1::serialPortInitialized);

    // Shown again (Config...), it still shows the choice; Return presses Ok.
    QFile::remove(configPath());
    window()->show();
    EXPECT_EQ(window()->PopupMenu1->currentIndex(), 0);
    QTest::keyClick(window()->txtCommand, Qt::Key_Return);
    EXPECT_FALSE(window()->isVisible());
    EXPECT_TRUE(configFile().startsWith("0\n")) << "the second Ok writes the configuration again";
    EXPECT_TRUE(sent().empty()) << "the set-up goes out once per run";
}

TEST_F(DmxSetup, APortThatFailsToOpenIsShownAndStillStored)
{
    qputenv("TARVELIN_SERIAL_PORTS", (emu->slavePath() + QLatin1Char(':') + kBadPort).toLocal8Bit());
    startWithPortZero();
    // Reading the commands here also empties the record, so the later check sees just what Ok
    // sends.
    ASSERT_EQ(texts(sent()), (std::vector<QByteArray>{"B 3", "*"}));
    window()->show();
    // Drops messages from the start-up, leaving those caused by the failed opening.
    dialogs->clear();

    choosePort(1);
    EXPECT_EQ(window()->StaticText5->text(), QStringLiteral("1 ") + kBadPort + QStringLiteral(" could not be opened"));
    EXPECT_EQ(Module1::currentPortNumber, 1);
    EXPECT_FALSE(win()->Serial1->IsOpen());
    EXPECT_TRUE(dialogs->messages().isEmpty()) << "the window shows no message boxes";

    window()->PushButton1->click();
    EXPECT_TRUE(configFile().startsWith("1\n")) << configFile().toStdString();
    EXPECT_TRUE(sent().empty());

    // Back on the emulator: the port is reopened at the set-up's speed and
    // no second set-up is sent.
    window()->show();
    choosePort(0);
    EXPECT_EQ(window()->StaticText5->text(), QStringLiteral("0 ") + emu->slavePath() + QStringLiteral(" Port Open\r"));
    // Choosing a port sends nothing, so a query is needed to see the speed the reopened port uses.
    window()->PushButton2->click();
    const auto query = sent();
    ASSERT_EQ(texts(query), std::vector<QByteArray>{"I"});
    EXPECT_EQ(query[0].baud, 57600);
}

TEST_F(DmxSetup, QueryShowsTheInterfacesReply)
{
    startWithPortZero();
    // Discards the start-up's two commands, so the query is the single one counted below.
    sent();
    window()->show();
    window()->PushButton2->click();
    // Checked before the event loop runs again, while the reply can't yet have replaced the
    // heading.
    EXPECT_EQ(window()->txtResults->toPlainText(), QStringLiteral("Query results:"));
    const auto query = sent();
    ASSERT_EQ(query.size(), 1u);
    EXPECT_EQ(query[0].text, QByteArray("I"));
    EXPECT_TRUE(query[0].terminated);
    // The reply "7730-K" + CR; the field shows the CR as a line break.
    EXPECT_EQ(resultsAfter(QStringLiteral("Query results:")), QStringLiteral("7730-K\n"));

    // A later reply replaces the text; a new query first clears it again.
    emu->send("OK 2\r");
    EXPECT_EQ(resultsAfter(QStringLiteral("7730-K\n")), QStringLiteral("OK 2\n"));
    window()->PushButton2->click();
    EXPECT_EQ(window()->txtResults->toPlainText(), QStringLiteral("Query results:"));
}

TEST_F(DmxSetup, SendWritesTheTypedTextWithACarriageReturn)
{
    startWithPortZero();
    sent();
    // raw() keeps growing, so the bytes already there are remembered and skipped in the final
    // comparison.
    const QByteArray before = emu->raw();
    window()->show();
    struct Case {
        QString typed;
        QByteArray bytes; // on the line
    };
    const std::vector<Case> cases = {
        {QString(), "\r"},
        {QStringLiteral("N 18 20"), "N 18 20\r"},
        {QStringLiteral("  W 0 FF  "), "  W 0 FF  \r"},
        {QStringLiteral("Zoë"), "Zo\xC3\xAB\r"},
    };
    QByteArray expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        window()->txtCommand->clear();
        typeText(window()->txtCommand, c.typed);
        // Puts other text in the field first; otherwise the heading left by the previous case
        // would satisfy the check.
        window()->txtResults->setPlainText(QStringLiteral("old reply"));
        QTest::mouseClick(window()->pbSendCommand, Qt::LeftButton);
        EXPECT_EQ(window()->txtResults->toPlainText(), QStringLiteral("Query results:"));
        EXPECT_EQ(window()->txtCommand->text(), c.typed) << "the field keeps its text";
        const auto got = sent();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_TRUE(got[0].terminated);
        // chopped(1) takes off the carriage return, which the emulator reports as terminated. The
        // empty case thus still counts as one command, with empty text.
        EXPECT_EQ(got[0].text, c.bytes.chopped(1));
        expected += c.bytes;
    }
    // Compares the whole stream, 1 + 8 + 11 + 5 = 25 bytes, so a stray byte between commands or
    // trimmed spaces would show.
    EXPECT_EQ(emu->raw().mid(before.size()), expected);
}

} // namespace

// Every key typed in the console window goes to the command line: no fader
// ever holds the keyboard, whatever the operator clicked before.
#include "console_fixture.h"

#include "console/win_main.h"
#include "showdata/module1_routines.h"

#include <QApplication>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

namespace {

class KeyboardFocus : public ConsoleTest {
protected:
    // Clicks the slider's handle, where a click moves nothing.
    void clickHandle(QSlider* s)
    {
        QStyleOptionSlider opt;
        opt.initFrom(s);
        opt.orientation = s->orientation();
        opt.minimum = s->minimum();
        opt.maximum = s->maximum();
        opt.sliderPosition = s->sliderPosition();
        opt.sliderValue = s->value();
        opt.upsideDown = s->invertedAppearance() != (s->orientation() == Qt::Vertical);
        opt.subControls = QStyle::SC_All;
        const QRect handle = s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s);
        QTest::mouseClick(s, Qt::LeftButton, {}, handle.center());
    }
    // Where a key typed now goes: the window's focus widget, or the window.
    QWidget* keyboard() const { return win()->focusWidget() ? win()->focusWidget() : win(); }

    std::vector<int> positions() const
    {
        std::vector<int> out;
        for (QSlider* s : win()->Slider1) out.push_back(s->value());
        out.push_back(win()->slXfader->value());
        out.push_back(win()->slGrandMaster->value());
        return out;
    }

    void pressNavigationKeys()
    {
        const Qt::Key keys[] = {Qt::Key_Up,       Qt::Key_Down,   Qt::Key_PageUp, Qt::Key_PageDown,
                                Qt::Key_Home,     Qt::Key_End,    Qt::Key_Left,   Qt::Key_Right,
                                Qt::Key_Tab,      Qt::Key_Backtab, Qt::Key_Up,    Qt::Key_PageDown,
                                Qt::Key_F5,       Qt::Key_Down};
        for (Qt::Key k : keys) QTest::keyClick(keyboard(), k);
    }
};

TEST_F(KeyboardFocus, ClickedSlidersDoNotTakeTheKeys)
{
    // Some levels off the ends, so that every key could move something.
    typeKeys(win(), QStringLiteral("1/24@5\r"));
    QTest::keyClick(win(), Qt::Key_Escape);
    const QString lastCommand = win()->lblLastCmd->text();
    QSlider* sliders[] = {win()->Slider1[0], win()->Slider1[13], win()->slXfader, win()->slGrandMaster};
    for (QSlider* s : sliders) {
        SCOPED_TRACE(s->objectName().toStdString());
        clickHandle(s);
        sent();
        const std::vector<int> before = positions();
        pressNavigationKeys();
        EXPECT_EQ(positions(), before);
        EXPECT_TRUE(frames().empty());
        EXPECT_EQ(keyboard(), win());
    }
    EXPECT_EQ(win()->lblLastCmd->text(), lastCommand);
    EXPECT_EQ(win()->lblCommand->text(), "");
}

TEST_F(KeyboardFocus, TabIsAnOtherKeyOfTheCommandLine)
{
    sent();
    const std::vector<int> before = positions();
    const QString lastCommand = win()->lblLastCmd->text();
    QTest::keyClick(win(), Qt::Key_Tab);
    // The first key clears "command line"; Tab itself adds nothing.
    EXPECT_EQ(win()->lblCommand->text(), "");
    EXPECT_EQ(win()->lblLastCmd->text(), lastCommand);
    pressNavigationKeys();
    EXPECT_EQ(positions(), before);
    EXPECT_TRUE(frames().empty());
    // The line still takes the next command.
    typeKeys(keyboard(), QStringLiteral("2@7\r"));
    EXPECT_EQ(win()->lblLastCmd->text(), "2 @ 70");
    EXPECT_EQ(Module1::chanLevel[2], 70);
}

TEST_F(KeyboardFocus, AKeyWithoutTextClearsTheStartUpLine)
{
    const Qt::Key keys[] = {Qt::Key_Down, Qt::Key_F1, Qt::Key_Home};
    for (Qt::Key k : keys) {
        SCOPED_TRACE(int(k));
        win()->lblCommand->setText(QStringLiteral("command line"));
        QTest::keyClick(win(), k);
        EXPECT_EQ(win()->lblCommand->text(), "");
    }
    // A modifier pressed alone is no key of the line.
    win()->lblCommand->setText(QStringLiteral("command line"));
    QTest::keyClick(win(), Qt::Key_Shift);
    EXPECT_EQ(win()->lblCommand->text(), "command line");
}

// A lone Alt (pressed and let go) hands nothing to the menu bar: the next
// command is typed and entered as usual. The menus still open by their
// Alt+letter keys.
TEST_F(KeyboardFocus, ALoneAltLeavesTheKeysWithTheCommandLine)
{
    showWindow(win());
    ASSERT_TRUE(QTest::qWaitForWindowActive(win(), 2000));
    const auto press = [this](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        // Wherever the keyboard is now, as the operator's key would go: an
        // open menu, else the focus widget, else the window.
        QWidget* target = QApplication::activePopupWidget();
        if (!target) target = QApplication::focusWidget() ? QApplication::focusWidget() : win();
        QTest::keyClick(target, k, m);
    };
    press(Qt::Key_Alt);
    for (Qt::Key k : {Qt::Key_5, Qt::Key_A, Qt::Key_5}) press(k);
    EXPECT_EQ(win()->lblCommand->text(), QStringLiteral("5 @ 5"));
    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened";
    EXPECT_EQ(win()->lblLastCmd->text(), QStringLiteral("5 @ 50"));
    EXPECT_EQ(Module1::chanLevel[5], 50);
    press(Qt::Key_Return);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(dialogs->requests().empty()) << "no box, no file dialog";
    EXPECT_EQ(keyboard(), win());

    // Alt+F still opens the File menu.
    press(Qt::Key_F, Qt::AltModifier);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->objectName(), QStringLiteral("FileMenu"));
    press(Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(KeyboardFocus, NoControlOfTheConsoleTakesTheFocus)
{
    for (QWidget* w : win()->findChildren<QWidget*>())
        EXPECT_EQ(w->focusPolicy(), Qt::NoFocus) << w->objectName().toStdString();
}

} // namespace

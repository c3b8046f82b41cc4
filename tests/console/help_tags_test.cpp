// Help tags: a control shows its own tag or none; the console window's tag
// shows only over the window's own background.
#include "console_fixture.h"

#include "console/win_main.h"
#include "platform/framework/texts.h"
#include "showdata/module1_routines.h"
#include "wait.h"

#include <QApplication>
#include <QHelpEvent>
#include <QSlider>
#include <QTextDocument>
#include <QToolTip>

namespace {

class HelpTags : public ConsoleTest {
protected:
    // The mouse rests at a point of a control: the tag the operator reads,
    // empty when none shows.
    QString tagAt(QWidget* w, QPoint p)
    {
        QToolTip::hideText();
        EXPECT_TRUE(tv::eventually([] { return !QToolTip::isVisible(); }, 2000));
        QHelpEvent e(QEvent::ToolTip, p, w->mapToGlobal(p));
        QApplication::sendEvent(w, &e);
        if (!QToolTip::isVisible()) return QString();
        const QString t = QToolTip::text();
        if (!Qt::mightBeRichText(t)) return t;
        QTextDocument doc;
        doc.setHtml(t);
        return doc.toPlainText();
    }
    QString tagOver(QWidget* w) { return tagAt(w, w->rect().center()); }
};

TEST_F(HelpTags, OnlyControlsWithATagOfTheirOwnShowOne)
{
    win()->show();
    const struct {
        QWidget* control;
        const char* tag;
    } cases[] = {
        {win()->Slider1[0], "Chan 1"},
        {win()->Slider1[3], "Chan 4"},
        {win()->Slider1[4], ""},
        {win()->Slider1[23], ""},
        {win()->slXfader, ""},
        {win()->lblCurrCue, ""},
        {win()->StaticText4, ""},
        {win()->pbGo, ""},
        {win()->pbStop, "Pause or Stop fade"},
        {win()->chanLabel[9], "Select/deslect fader 10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tagOver(c.control), QString::fromUtf8(c.tag)) << c.control->objectName().toStdString();
    // The window's own background, below the crossfader caption, shows the window's tag.
    QWidget* ground = win()->centralWidget();
    EXPECT_EQ(ground->childAt(785, 290), nullptr);
    EXPECT_EQ(tagAt(ground, {785, 290}), "Fade Time (seconds)");
}

TEST_F(HelpTags, TagsShowTheirTextLiterallyAndBounded)
{
    win()->show();
    win()->Slider1[5]->setToolTip(QStringLiteral("<b>Front</b> wash"));
    EXPECT_EQ(tagOver(win()->Slider1[5]), "<b>Front</b> wash");
    const QString huge(1024 * 1024, QLatin1Char('w'));
    win()->Slider1[6]->setToolTip(huge);
    const QString shown = tagOver(win()->Slider1[6]);
    EXPECT_EQ(shown, fw::ShownPrefix(huge));
    EXPECT_EQ(win()->Slider1[6]->toolTip(), huge);
}

} // namespace

// Every window's texts at their fixed places and sizes, in the font used
// here: nothing is clipped, a text that does not fit is made smaller, and a
// text no legible size holds is cut at its end.
#include "console_fixture.h"

#include "console/win_about.h"
#include "console/win_help.h"
#include "console/win_main.h"
#include "cuelist/win_cuelist.h"
#include "cuelist/win_export.h"
#include "cuelist/win_newcue.h"
#include "midi/win_config_midi.h"
#include "platform/framework/listbox.h"
#include "platform/framework/texts.h"
#include "showdata/module1_routines.h"
#include "showdata/win_config.h"
#include "showdata/win_label_fader.h"
#include "showdata/win_patch.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// Measures drawn text with Qt's own font metrics against the rectangle it is drawn in. inside() is
// the judge of fit, and expectEveryTextFits() puts a window's labels, buttons and list headings to
// it, with captionBox() supplying the room a button leaves for its caption. The first test runs
// this over the windows; the others set texts through the console and compare the stored text()
// with the shownText() that is drawn. A window is shown and its events are processed before that
// walk, so that the sizes measured are those on screen.
class TextsFit : public ConsoleTest {
protected:
    std::vector<QWidget*> windows()
    {
        return {win(), cueList(), winConfig::instance(), WinPatch::instance(), winLabelFader::instance(),
                WinConfigMIDI::instance(), winNewCue::instance(), winExport::instance(), WinAbout::instance(),
                WinHelp::instance()};
    }

    // Whether the text, drawn in the font with the alignment, stays inside
    // the box: across by its advance, down by its lines (several) or by its
    // ink (one line).
    static bool inside(const QFont& font, const QString& text, const QRect& box, bool wrap,
                       Qt::Alignment align = Qt::AlignVCenter)
    {
        const QFontMetrics m(font);
        // Only the size of the box matters, so the text is laid out from the origin. With
        // wrapping, lines break at the box's width, but a single word wider than the box still
        // gives a wider rectangle, which the next check catches.
        const QRect r = m.boundingRect(QRect(QPoint(0, 0), box.size()),
                                       Qt::AlignLeft | Qt::AlignTop | (wrap ? Qt::TextWordWrap : 0), text);
        if (r.width() > box.width()) return false;
        // Several lines must fit by their full line height. A single line goes on to the ink
        // check, because a box may be lower than the font's line height and still show every
        // stroke.
        if (wrap || text.contains('\n')) return r.height() <= box.height();
        if (m.horizontalAdvance(text) > box.width()) return false;
        double top = 0;
        if (align & Qt::AlignBottom) top = box.height() - m.height();
        else if (align & Qt::AlignVCenter) top = (box.height() - m.height()) / 2.0;
        // The ink rectangle is relative to the baseline, so its top is usually negative, and
        // adding the ascent turns it into a distance from the line's top. QRect::bottom() is the
        // last row inside, hence the + 1. With top -1, ascent 12 and ink from -10 to 2, the ink
        // covers 1 to 14 and just fits a box 14 high.
        const QRect ink = m.tightBoundingRect(text);
        return top + m.ascent() + ink.top() >= 0 && top + m.ascent() + ink.bottom() + 1 <= box.height();
    }

    static QRect captionBox(QAbstractButton* b)
    {
        QStyleOptionButton opt;
        opt.initFrom(b);
        // A check box loses width to its indicator, so it needs its own style element and must be
        // told apart before the push button case.
        if (qobject_cast<QCheckBox*>(b)) return b->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, b);
        // initFrom() fills in only the general widget state. The default-button feature has to be
        // added by hand, since a style may keep room for a default frame and so leave less for the
        // caption.
        if (auto* p = qobject_cast<QPushButton*>(b); p && (p->autoDefault() || p->isDefault()))
            opt.features |= QStyleOptionButton::AutoDefaultButton;
        return b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    }

    void expectEveryTextFits(QWidget* window)
    {
        SCOPED_TRACE(window->objectName().toStdString());
        for (QLabel* l : window->findChildren<QLabel*>()) {
            SCOPED_TRACE(l->objectName().toStdString());
            auto* own = qobject_cast<fw::Label*>(l);
            // A fatal check leaves only this function: the rest of this window goes unchecked,
            // while the caller carries on with the next window.
            ASSERT_NE(own, nullptr) << "every label shows its text through the fitting label";
            const QString shown = own->shownText();
            const QRect box = own->textRect();
            EXPECT_TRUE(inside(l->font(), shown, box, l->wordWrap(), l->alignment()))
                << shown.toStdString() << " in " << box.width() << "x" << box.height()
                << " at " << QFontInfo(l->font()).pixelSize() << " px";
            // QFontInfo gives the size of the font really used, not the one asked for. Nine pixels
            // is the least size accepted.
            EXPECT_GE(QFontInfo(l->font()).pixelSize(), 9);
            EXPECT_EQ(shown, l->text()) << "a short text is shown whole";
        }
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            if (b->text().isEmpty()) continue; // the list box's corner button
            SCOPED_TRACE(b->objectName().toStdString());
            EXPECT_TRUE(inside(b->font(), b->text(), captionBox(b), false, Qt::AlignVCenter))
                << b->text().toStdString() << " in " << captionBox(b).width() << "x" << captionBox(b).height();
            EXPECT_GE(QFontInfo(b->font()).pixelSize(), 9);
        }
        for (fw::ListBox* list : window->findChildren<fw::ListBox*>()) {
            QHeaderView* top = list->horizontalHeader();
            if (top->isHidden()) continue;
            // Headings are fitted to the present column widths first, since the measuring below
            // uses the header's font as it then is.
            list->FitHeadings();
            // The margin is taken off both sides: a column 60 wide with a margin of 4 leaves 52
            // for its heading.
            const int margin = top->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, top);
            for (int c = 0; c < list->ColumnCount(); ++c) {
                const QString heading = list->Heading(c);
                const QRect box(0, 0, top->sectionSize(c) - 2 * margin, top->height());
                EXPECT_TRUE(inside(top->font(), heading, box, false))
                    << "heading " << heading.toStdString() << " in " << box.width() << "x" << box.height() << " at "
                    << QFontInfo(top->font()).pixelSize() << " px";
            }
        }
    }
};

TEST_F(TextsFit, EveryTextOfEveryWindowFitsItsBox)
{
    // The operator opens every window.
    for (QWidget* w : windows()) {
        w->show();
        QCoreApplication::processEvents();
        expectEveryTextFits(w);
    }
}

TEST_F(TextsFit, ARightAlignedTextIsShownWhole)
{
    QLabel* ports = winConfig::instance()->findChild<QLabel*>("StaticText2");
    ASSERT_NE(ports, nullptr);
    EXPECT_EQ(static_cast<fw::Label*>(ports)->shownText(), "Number of serial ports on this system:");
    EXPECT_TRUE(inside(ports->font(), ports->text(), ports->contentsRect(), false));
}

TEST_F(TextsFit, TextsSetLaterAreFittedAndGrowBackToTheirSize)
{
    auto* cue = static_cast<fw::Label*>(win()->lblCurrCue);
    // The font the label was given, before any shrinking; the short text at the end must bring
    // back exactly this one.
    const QFont base = cue->baseFont();
    cue->setText(QStringLiteral("A rather long cue name for a small display"));
    EXPECT_TRUE(inside(cue->font(), cue->shownText(), cue->contentsRect(), false));
    // The + 1 makes this "no larger than the base size". Equality has to pass, because whether the
    // long name needs a smaller size depends on the font in use.
    EXPECT_LT(QFontInfo(cue->font()).pixelSize(), QFontInfo(base).pixelSize() + 1);
    cue->setText(QStringLiteral("Short"));
    EXPECT_EQ(cue->shownText(), "Short");
    EXPECT_EQ(cue->font(), base);
}

TEST_F(TextsFit, AnOutputLineThatNoSizeHoldsIsCutAtItsEnd)
{
    // A patch that reaches address 512: the monitor lines list every address.
    Module1::patch[1] = QStringLiteral("512");
    Module1::topDMXchannel = 512;
    Module1::updateLevels();
    for (QLabel* line : {win()->lblOutput, win()->lblUSB}) {
        SCOPED_TRACE(line->objectName().toStdString());
        auto* own = static_cast<fw::Label*>(line);
        const QString shown = own->shownText();
        // Guards the test itself: only a line this long is sure to overflow at the smallest size,
        // so that the ending checked next must come from a cut.
        ASSERT_GT(line->text().size(), 300);
        ASSERT_TRUE(shown.endsWith(QChar(0x2026)));
        // Without the ellipsis, what is left must be the unchanged beginning of the full text.
        EXPECT_TRUE(line->text().startsWith(shown.chopped(1)));
        EXPECT_TRUE(inside(line->font(), shown, line->contentsRect(), false));
        // Cutting is the last resort, so a cut line must already stand at the smallest size.
        EXPECT_EQ(QFontInfo(line->font()).pixelSize(), 9);
    }
}

TEST_F(TextsFit, CueTextsAreShownLiterallyAndBounded)
{
    QString name(10 * 1024 * 1024, QLatin1Char('n'));
    // Ten characters replace eight, so the name ends up two longer than it began. The tags stand
    // at the front, where they survive the cut.
    name.replace(0, 8, QStringLiteral("<b>Big</b>"));
    addCue("2", name, "0", "", {});
    clickNamed("pbLoadNext");
    QLabel* shown[] = {win()->lblNextCue, cueList()->lblStatus};
    for (QLabel* l : shown) {
        SCOPED_TRACE(l->objectName().toStdString());
        const QString text = static_cast<fw::Label*>(l)->shownText();
        // Under Qt's automatic format the tags could be taken as markup and vanish from view.
        EXPECT_EQ(l->textFormat(), Qt::PlainText);
        EXPECT_TRUE(l->text().contains(name)) << "the label keeps the whole text";
        ASSERT_TRUE(text.endsWith(QChar(0x2026)));
        EXPECT_TRUE(l->text().startsWith(text.chopped(1)));
        EXPECT_TRUE(text.contains(QStringLiteral("<b>Big</b>")));
    }
    // Row 1 is the added cue, below the opening Blackout row, and column 1 is its name. Only the
    // labels cut the text; the list keeps all of it.
    EXPECT_EQ(cueList()->ListBox1->Cell(1, 1), name);
}

} // namespace

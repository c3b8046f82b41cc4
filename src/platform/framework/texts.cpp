/*
 * Fits texts into boxes of fixed size by shrinking the font, then narrowing it, and at last
 * cutting the text. TextFits measures one font, SearchFont walks the candidates, and FitText joins
 * the two; Label and FitWindowTexts build on FitText. A Label keeps the font it was given apart
 * from the fitted one it shows, and refits when painted or asked, if its text, box, flags or base
 * font changed. The help tag filter shares only the prefix rule with the rest.
 */
#include "platform/framework/texts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QToolTip>

namespace fw {

QString ShownPrefix(const QString& text)
{
    if (text.size() <= kShownTextLimit) return text;
    // The cut counts UTF-16 units; if unit 255 is the first half of a pair, only 255 units are
    // kept before the "…".
    qsizetype cut = kShownTextLimit;
    // Never split a surrogate pair.
    if (text.at(cut - 1).isHighSurrogate()) --cut;
    return text.left(cut) + QChar(0x2026);
}

namespace {
bool manyLines(const QString& text, int flags)
{
    return (flags & Qt::TextWordWrap) || text.contains(QLatin1Char('\n'));
}

QFont sized(const QFont& base, int pixels, bool narrow)
{
    QFont f = base;
    f.setPixelSize(pixels);
    if (narrow) f.setStretch(QFont::Condensed);
    return f;
}

int pixelsOf(const QFont& f)
{
    // A font set in points reports a pixel size of -1; QFontInfo then tells the size really used.
    if (f.pixelSize() > 0) return f.pixelSize();
    return QFontInfo(f).pixelSize();
}

// The font FitText falls back to when no size holds a text: the smallest
// legible size, narrow.
QFont SmallestFont(const QFont& base)
{
    // The minimum keeps a base font already below 9 px from being enlarged: a 7 px base stays at
    // 7, only narrower.
    return sized(base, std::min(pixelsOf(base), kSmallestLegiblePixels), true);
}
} // namespace

bool TextFits(const QFont& font, const QString& text, const QSize& box, int flags)
{
    const QFontMetrics m(font);
    if (manyLines(text, flags)) {
        // The lines as laid out for drawing, line heights included.
        const QRect r = m.boundingRect(QRect(QPoint(0, 0), box),
                                       (flags & Qt::TextWordWrap) | Qt::AlignLeft | Qt::AlignTop, text);
        return r.width() <= box.width() && r.height() <= box.height();
    }
    // One line: its advance across; down, its ink where the alignment puts
    // the line (the empty part of the line's height may fall outside).
    const QRect laid = m.boundingRect(QRect(QPoint(0, 0), box), Qt::AlignLeft | Qt::AlignTop, text);
    if (laid.width() > box.width() || m.horizontalAdvance(text) > box.width()) return false;
    double top = 0;
    if (flags & Qt::AlignBottom) top = box.height() - m.height();
    else if (flags & Qt::AlignVCenter) top = (box.height() - m.height()) / 2.0;
    const QRect ink = m.tightBoundingRect(text);
    const double baseline = top + m.ascent();
    // Box 10 high, line height 14, ascent 11, centred: top is -2 and the baseline 9. Ink from -8
    // to 0 then covers 1 to 10 and fits, though the line height does not. The +1 is there because
    // QRect::bottom() is the last row inside.
    return baseline + ink.top() >= 0 && baseline + ink.bottom() + 1 <= box.height();
}

// With a 12 px base the order is 12, then 9 narrow as a test of whether searching is worthwhile,
// then 12 narrow, 11, 11 narrow, 10 and 10 narrow. If those fail, the 9 px narrow font is
// returned, already known to fit.
std::optional<FontSearch> SearchFont(const QFont& base, const std::function<int(const QFont&)>& fits)
{
    const int b = fits(base);
    if (b == 1) return FontSearch{FontChoice::Fits, base};
    if (b != 0) return std::nullopt;
    const QFont smallest = SmallestFont(base);
    // A text that not even the smallest narrow font holds (a long output
    // line) needs no search: it is cut at its end.
    const int least = fits(smallest);
    if (least == 0) return FontSearch{FontChoice::Cut, smallest};
    if (least != 1) return std::nullopt;
    const int top = pixelsOf(base);
    for (int px = top; px > kSmallestLegiblePixels; --px) {
        for (bool narrow : {false, true}) {
            if (px == top && !narrow) continue; // the base itself was tried
            const QFont f = sized(base, px, narrow);
            const int r = fits(f);
            if (r == 1) return FontSearch{FontChoice::Fits, f};
            if (r != 0) return std::nullopt;
        }
    }
    return FontSearch{FontChoice::Fits, smallest};
}

TextFit FitText(const QFont& base, const QString& text, const QSize& box, int flags)
{
    if (text.isEmpty()) return {base, text, true};
    // Dereferencing is sound only because this lambda answers 1 or 0; a -1 could make SearchFont
    // return nothing.
    const FontSearch found =
        *SearchFont(base, [&](const QFont& f) { return TextFits(f, text, box, flags) ? 1 : 0; });
    if (found.choice == FontChoice::Fits) return {found.font, text, true};
    // Eliding works on a single line, so a text of several lines comes back whole with fits false.
    if (manyLines(text, flags)) return {found.font, text, false};
    return {found.font, QFontMetrics(found.font).elidedText(text, Qt::ElideRight, box.width()), false};
}

QRect CaptionBox(const QAbstractButton* button)
{
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = button->text();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (const auto* push = qobject_cast<const QPushButton*>(button)) {
        if (push->isFlat()) opt.features |= QStyleOptionButton::Flat;
        // The style may keep room for a default button's frame, which makes the caption's box
        // smaller, so these features must be set before asking.
        if (push->autoDefault() || push->isDefault()) opt.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isDefault()) opt.features |= QStyleOptionButton::DefaultButton;
        return button->style()->subElementRect(element, &opt, button);
    }
    if (qobject_cast<const QCheckBox*>(button)) element = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(button)) element = QStyle::SE_RadioButtonContents;
    else return button->contentsRect();
    return button->style()->subElementRect(element, &opt, button);
}

// ---- Label ----

Label::Label(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    base_ = font();
}

Label::Label(const QString& text, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    base_ = font();
    // During construction the virtual textChanging resolves to Label's own, so a derived class's
    // hook does not see this first text.
    setText(text);
}

int Label::flags() const
{
    return static_cast<int>(alignment()) | (wordWrap() ? int(Qt::TextWordWrap) : 0);
}

void Label::fit()
{
    const QString& t = text();
    const QSize box = textBox().size();
    const int f = flags();
    // Sharing the same buffer proves equality without comparing characters, which keeps repeated
    // paints cheap.
    if (!dirty_ && box == fittedBox_ && f == fittedFlags_ &&
        (t.isSharedWith(fittedText_) || t == fittedText_))
        return;
    dirty_ = false;
    fittedText_ = t;
    fittedBox_ = box;
    fittedFlags_ = f;
    const QString prefix = ShownPrefix(t);
    TextFit r;
    // The derived class's shortcut is tried first; an empty prefix skips it, and FitText gives it
    // the base font.
    if (auto quick = prefix.isEmpty() ? std::nullopt : fitWithoutLayout(base_, prefix, box, f)) r = *quick;
    else r = FitText(base_, prefix, box, f);
    shown_ = r.text;
    if (!(r.font == font())) {
        // setFont calls changeEvent before it returns. Without this flag the fitted font would be
        // taken as the new base, and the label could shrink but never grow back.
        applying_ = true;
        setFont(r.font);
        applying_ = false;
    }
}

void Label::setText(const QString& text)
{
    // The hook runs while text() still returns the old text. No dirty mark is needed, since fit
    // compares the text itself.
    if (text != QLabel::text()) textChanging(text);
    QLabel::setText(text);
}

QString Label::shownText()
{
    fit();
    return shown_;
}

void Label::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange && !applying_) {
        base_ = font();
        dirty_ = true;
    }
    QLabel::changeEvent(event);
}

void Label::resizeEvent(QResizeEvent* event)
{
    dirty_ = true;
    QLabel::resizeEvent(event);
}

void Label::paintEvent(QPaintEvent*)
{
    // Must come before the painter is made: QPainter takes over the widget's font when it begins.
    fit();
    QPainter p(this);
    drawFrame(&p);
    // Left and right are swapped here for right-to-left layouts; TextFits needs no such step, as
    // it reads only the vertical alignment and word wrap.
    const int align = static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())) |
                      (wordWrap() ? int(Qt::TextWordWrap) : 0);
    style()->drawItemText(&p, textBox(), align, palette(), isEnabled(), shown_, foregroundRole());
}

QSize Label::sizeHint() const
{
    // Measures the shown prefix, never a huge text.
    if (text().size() <= kShownTextLimit) return QLabel::sizeHint();
    const QMargins m = contentsMargins();
    return QFontMetrics(font()).size(0, ShownPrefix(text())).grownBy(m);
}

QSize Label::minimumSizeHint() const
{
    if (text().size() <= kShownTextLimit) return QLabel::minimumSizeHint();
    return sizeHint();
}

// ---- windows ----

void FitWindowTexts(QWidget* window)
{
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (auto* own = qobject_cast<Label*>(l)) own->fit();
        else l->setTextFormat(Qt::PlainText);
    }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        // The "&" marks a shortcut letter and is not drawn as such, so "&Open" is measured as
        // "Open".
        const QString caption = QString(b->text()).remove(QLatin1Char('&'));
        const TextFit r = FitText(b->font(), caption, CaptionBox(b).size(), Qt::AlignCenter);
        // Only the font is applied; the caption keeps its full text even when no size fits. The
        // controls need their final sizes by now, since CaptionBox depends on them.
        if (!(r.font == b->font())) b->setFont(r.font);
    }
}

// ---- help tags ----

namespace {
class HelpTagRules : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip || !object->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(object);
        auto* help = static_cast<QHelpEvent*>(event);
        // The event comes up from the child under the mouse when that child
        // has no tag of its own: its parent's tag is not its tag. Only a
        // window's own background hands the event on to the window.
        if (QWidget* from = w->childAt(help->pos())) {
            while (from->parentWidget() && from->parentWidget() != w) from = from->parentWidget();
            // An unhandled tooltip event climbs from parent to parent. Over an untagged label it
            // stops at the label's parent, where childAt finds the label. Over the bare central
            // widget it reaches the main window, where the child found is the central widget
            // itself, and the window's tag may show.
            const auto* main = qobject_cast<QMainWindow*>(w);
            const bool background = main && from == main->centralWidget();
            if (!background) {
                // Removes a tag still showing from another control; accepting the event ends its
                // climb.
                QToolTip::hideText();
                help->accept();
                return true;
            }
        }
        const QString tag = w->toolTip();
        if (tag.isEmpty()) return false; // the control's own handling (none: it passes up)
        QString shown = ShownPrefix(tag);
        // QToolTip detects markup by itself, so a tag such as "<b>x</b>" is escaped to appear
        // literally.
        if (Qt::mightBeRichText(shown)) shown = Qt::convertFromPlainText(shown, Qt::WhiteSpaceNoWrap);
        QToolTip::showText(help->globalPos(), shown, w, QRect(), w->toolTipDuration());
        help->accept();
        return true;
    }
};
} // namespace

void InstallHelpTagRules(QCoreApplication* app)
{
    // The application owns the filter as its parent, so it lives as long as the events it watches.
    app->installEventFilter(new HelpTagRules(app));
}

} // namespace fw

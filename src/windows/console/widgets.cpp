#include "console/widgets.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QStyle>
#include <QGlyphRun>
#include <QRawFont>
#include <QPainter>
#include <QStyleOption>
#include <QStyleOptionSlider>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

FaderSlider::FaderSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {}

QRect FaderSlider::handleRect() const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
}

QRect FaderSlider::grooveRect() const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
}

QRect FaderSlider::valueChangeRect() const
{
    if (paintedHandle_.isNull()) return rect();
    QRect band = paintedHandle_.united(handleRect());
    const QRect groove = grooveRect();
    // Across the slider: the handle and the groove, with a pixel for the
    // handle's outline and shadow; along it: from one handle to the other.
    if (orientation() == Qt::Vertical) {
        band.setLeft(std::min(band.left(), groove.left()));
        band.setRight(std::max(band.right(), groove.right()));
    } else {
        band.setTop(std::min(band.top(), groove.top()));
        band.setBottom(std::max(band.bottom(), groove.bottom()));
    }
    return band.adjusted(-1, -1, 1, 1) & rect();
}

void FaderSlider::sliderChange(SliderChange change)
{
    if (change != SliderValueChange || paintedHandle_.isNull()) {
        QSlider::sliderChange(change);
        return;
    }
    update(valueChangeRect());
}

void FaderSlider::paintEvent(QPaintEvent* event)
{
    QSlider::paintEvent(event);
    paintedHandle_ = handleRect();
}

namespace {
// Characters whose ink stays between the baseline and the capital height:
// those of numbers, times and the output lines.
const QString kCapitals = QStringLiteral(u"0123456789ABCDEFW.:-+\u2026");

bool capitalsOnly(const QString& t)
{
    // A text past the shown limit ends in "…".
    if (t.size() > fw::kShownTextLimit) return false;
    for (const QChar c : t) {
        const char16_t u = c.unicode();
        if (u != ' ' && u != '\r' && !kCapitals.contains(c)) return false;
    }
    return true;
}
} // namespace

void TextLabel::keepRepaintsToInk()
{
    toInk_ = true;
    fitMargins(text(), text());
}

QRect TextLabel::textArea() const { return toInk_ ? rect() : contentsRect(); }

QRect TextLabel::lineRect() const
{
    const QRect area = textArea();
    const int h = fontMetrics().height();
    QRect line(area.left(), area.top() + (area.height() - h) / 2, area.width(), h);
    if (alignment() & Qt::AlignTop) line.moveTop(area.top());
    else if (alignment() & Qt::AlignBottom) line.moveBottom(area.bottom());
    return line;
}

QRect TextLabel::inkRows(const QString& t) const
{
    const QRect area = textArea();
    if (!rowsValid_ || rowsArea_ != area || rowsAlignment_ != alignment()) {
        const QFontMetricsF fm(font());
        // A line is centred on the area; its glyphs stand on the whole pixel
        // row nearest to the baseline.
        qreal top = area.top() + (area.height() - fm.height()) / 2;
        if (alignment() & Qt::AlignTop) top = area.top();
        else if (alignment() & Qt::AlignBottom) top = area.top() + area.height() - fm.height();
        const int baseline = qRound(top + fm.ascent());
        const QRect ink = QFontMetrics(font()).tightBoundingRect(kCapitals);
        capitalRows_ = QRect(area.left(), baseline + ink.top(), area.width(), ink.height()) & rect();
        lineRows_ = QRect(area.left(), static_cast<int>(std::floor(top)) - 1, area.width(),
                          static_cast<int>(std::ceil(fm.height())) + 2) & rect();
        rowsArea_ = area;
        rowsAlignment_ = alignment();
        rowsValid_ = true;
    }
    return capitalsOnly(t) ? capitalRows_ : lineRows_;
}

void TextLabel::fitMargins(const QString& before, const QString& after)
{
    if (!toInk_) return;
    const QRect rows = inkRows(before) | inkRows(after);
    const QMargins m(0, rows.top(), 0, height() - 1 - rows.bottom());
    if (contentsMargins() == m) return;
    setContentsMargins(m);
    inkValid_ = false;
}

QString TextLabel::visiblePart(const QString& t) const
{
    if (!(alignment() & Qt::AlignLeft) || layoutDirection() != Qt::LeftToRight || !capitalsOnly(t)) return t;
    if (advanceFont_ != font() || advance_.isEmpty()) {
        const QFontMetricsF fm(font());
        advance_.fill(0, 128);
        qreal widest = 0;
        for (const QChar c : kCapitals + QStringLiteral(" ")) {
            if (c.unicode() >= 128) continue; // the ellipsis ends a text: it never counts
            advance_[c.unicode()] = fm.horizontalAdvance(c);
            widest = std::max(widest, advance_[c.unicode()]);
        }
        advance_[u'\r'] = fm.horizontalAdvance(QLatin1Char(' '));
        widestAdvance_ = widest;
        advanceFont_ = font();
    }
    // Up to where the characters so far reach two of the widest past the
    // right edge, and two characters more.
    const qreal edge = width() + 2 * widestAdvance_;
    qreal x = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        x += c < 128 ? advance_[c] : widestAdvance_;
        if (x > edge) return i + 3 < t.size() ? t.left(i + 3) : t;
    }
    return t;
}

void TextLabel::textChanging(const QString& next)
{
    if (toInk_) fitMargins(text(), next);
}

QRect TextLabel::inkRect() const
{
    const QString& t = fittedShown();
    const QRect area = textArea();
    if (inkValid_ && t == inkText_ && area == inkArea_ && alignment() == inkAlignment_) return inkRect_;
    const QFontMetrics fm(font());
    const int flags = static_cast<int>(alignment());
    const QRect line = style()->itemTextRect(fm, area, flags, isEnabled(), t);
    QRect ink = line;
    if (!t.contains(QLatin1Char('\n')) && !wordWrap())
        ink = fm.tightBoundingRect(t).translated(line.left(), line.top() + fm.ascent());
    inkText_ = t;
    inkArea_ = area;
    inkAlignment_ = alignment();
    inkRect_ = ink.adjusted(-2, -2, 2, 2);
    inkValid_ = true;
    return inkRect_;
}

void TextLabel::paintEvent(QPaintEvent* event)
{
    // Plain text only: anything else (a frame, several lines) draws as a
    // fw::Label always does. The text is the one shown (fitted, bounded).
    const QString t = shownText();
    const bool plain = textFormat() == Qt::PlainText ||
                       (textFormat() == Qt::AutoText && !Qt::mightBeRichText(t));
    if (!plain || frameShape() != QFrame::NoFrame || margin() != 0 || indent() > 0 ||
        t.contains(QLatin1Char('\n')) || wordWrap()) {
        fw::Label::paintEvent(event);
        return;
    }
    if (!t.isEmpty()) {
        // The rows of the text line, from the font alone; its ink (which
        // takes laying the text out) only where a repaint meets them in part.
        const QRect line = lineRect();
        const QRegion& region = event->region();
        if (!region.intersects(line.adjusted(-2, -2, 2, 2))) return;
        // (With keepRepaintsToInk the contents are the rows the ink is on.)
        const QRect whole = toInk_ ? contentsRect() : line & textArea();
        if (!region.boundingRect().contains(whole) && !region.intersects(inkRect())) return;
    }
    if (!toInk_) {
        fw::Label::paintEvent(event);
        return;
    }
    if (!contentsRect().contains(inkRows(t))) {
        // Set through QLabel::setText, past textChanging, or fitted to
        // another font: the rows it repainted may not hold all of it.
        fitMargins(t, t);
        update();
    }
    // As a plain label draws its text, over the whole label. A left-aligned
    // line longer than the label is drawn up to a few characters past its
    // right edge: the rest would only be clipped away.
    QPainter painter(this);
    const QString part = visiblePart(t);
    QStyleOption opt;
    opt.initFrom(this);
    style()->drawItemText(&painter, rect(), static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())),
                          opt.palette, isEnabled(), part, foregroundRole());
}

// The glyphs of the alphabet (kCapitals and the blank) in one font. A line
// is drawn with a carriage return as a blank, as the text layout does.
struct TextLabel::Glyphs {
    static constexpr int kSize = 23;
    QFont font;
    QRawFont raw;
    quint32 glyph[kSize] = {};
    qreal advance[kSize] = {};
    qreal kern[kSize][kSize] = {};  // what the layout adds between two characters
    QRect capitalInk;               // the ink of every character of the alphabet
    bool valid = false;
};

namespace {
// The character's place in the alphabet (kCapitals, then the blank).
int letter(QChar c)
{
    if (c == QLatin1Char(' ') || c == QLatin1Char('\r')) return static_cast<int>(kCapitals.size());
    return static_cast<int>(kCapitals.indexOf(c));
}
} // namespace

const TextLabel::Glyphs* TextLabel::glyphsFor(const QFont& font)
{
    
    // Kept to the end of the process: a raw font must not outlive the
    // application, so the tables are never destroyed.
    static auto* const tables = new std::vector<std::unique_ptr<Glyphs>>;
    for (const auto& t : *tables)
        if (t->font == font && t->font.resolveMask() == font.resolveMask()) return t->valid ? t.get() : nullptr;
    auto table = std::make_unique<Glyphs>();
    Glyphs& g = *table;
    g.font = font;
    tables->push_back(std::move(table));
    g.raw = QRawFont::fromFont(font);
    const QString alphabet = kCapitals + QStringLiteral(" ");
    const QList<quint32> ids = g.raw.glyphIndexesForString(alphabet);
    if (!g.raw.isValid() || ids.size() != alphabet.size() || ids.contains(0u)) return nullptr;
    const QFontMetricsF fm(font);
    for (int i = 0; i < Glyphs::kSize; ++i) {
        g.glyph[i] = ids[i];
        g.advance[i] = fm.horizontalAdvance(alphabet[i]);
    }
    for (int i = 0; i < Glyphs::kSize; ++i)
        for (int j = 0; j < Glyphs::kSize; ++j)
            g.kern[i][j] = fm.horizontalAdvance(QString(alphabet[i]) + alphabet[j]) - g.advance[i] - g.advance[j];
    g.capitalInk = QFontMetrics(font).tightBoundingRect(kCapitals);
    g.valid = true;
    return &g;
}

qreal TextLabel::runWidth(const Glyphs& g, const QString& t)
{
    qreal x = 0;
    int before = -1;
    for (const QChar ch : t) {
        const int c = letter(ch);
        if (before >= 0) x += g.kern[before][c];
        x += g.advance[c];
        before = c;
    }
    return x;
}

std::optional<fw::TextFit> TextLabel::fitWithoutLayout(const QFont& base, const QString& t, const QSize& box,
                                                        int flags) const
{
    if ((flags & Qt::TextWordWrap) || !capitalsOnly(t)) return std::nullopt;
    // Whether the line fits in a font: 1 yes, 0 no, -1 cannot tell (no
    // glyph table, or within a pixel of the edge, where rounding decides).
    const auto fits = [&](const QFont& f) {
        const Glyphs* g = glyphsFor(f);
        if (!g) return -1;
        const qreal width = runWidth(*g, t);
        if (width > box.width() + 1) return 0;
        if (std::ceil(width) + 1 > box.width()) return -1;
        const QFontMetrics m(f);
        double top = 0;
        if (flags & Qt::AlignBottom) top = box.height() - m.height();
        else if (flags & Qt::AlignVCenter) top = (box.height() - m.height()) / 2.0;
        const double baseline = top + m.ascent();
        return baseline + g->capitalInk.top() >= 0 && baseline + g->capitalInk.bottom() + 1 <= box.height() ? 1 : -1;
    };
    const auto found = fw::SearchFont(base, fits);
    if (!found) return std::nullopt;
    if (found->choice == fw::FontChoice::Fits) return fw::TextFit{found->font, t, true};
    const QFont& smallest = found->font;
    const Glyphs* s = glyphsFor(smallest);
    // Cut as the text layout cuts a line at its right end: the characters
    // up to the one that reaches the room left beside the ellipsis.
    const int ellipsis = letter(QChar(0x2026));
    const qreal room = box.width() - s->advance[ellipsis];
    qreal reached = 0;
    qsizetype keep = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        keep = i;
        const int c = letter(t[i]);
        reached += s->advance[c] + (i + 1 < t.size() ? s->kern[c][letter(t[i + 1])] : 0);
        if (i + 1 >= t.size() || reached >= room) break;
    }
    return fw::TextFit{smallest, t.left(keep) + QChar(0x2026), false};
}

bool TextLabel::drawGlyphs(QPainter& painter, const QString& t)
{
    if (layoutDirection() != Qt::LeftToRight || t.isEmpty() || !capitalsOnly(t)) return false;
    const Glyphs* found = glyphsFor(font());
    if (!found) return false;
    const Glyphs& g = *found;
    QList<quint32> ids;
    QList<QPointF> at;
    ids.reserve(t.size());
    at.reserve(t.size());
    qreal x = 0;
    int before = -1;
    for (const QChar ch : t) {
        const int c = letter(ch);
        if (before >= 0) x += g.kern[before][c];
        ids.append(g.glyph[c]);
        at.append(QPointF(x, 0));
        x += g.advance[c];
        before = c;
    }
    // Placed as the text layout places a line in the label's area.
    const QRectF area = rect();
    const QFontMetricsF fm(g.font);
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    qreal left = area.left();
    if (align & Qt::AlignRight) left = area.right() + 1 - x;
    else if (align & Qt::AlignHCenter) left = area.left() + (area.width() - x) / 2;
    qreal top = area.top() + (area.height() - fm.height()) / 2;
    if (align & Qt::AlignTop) top = area.top();
    else if (align & Qt::AlignBottom) top = area.top() + area.height() - fm.height();
    QGlyphRun run;
    run.setRawFont(g.raw);
    run.setGlyphIndexes(ids);
    run.setPositions(at);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawGlyphRun(QPointF(left, top + fm.ascent()), run);
    return true;
}

void TextLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::EnabledChange) {
        inkValid_ = false;
        rowsValid_ = false;
        fitMargins(text(), text());
    }
    fw::Label::changeEvent(event);
}

void TextLabel::resizeEvent(QResizeEvent* event)
{
    inkValid_ = false;
    rowsValid_ = false;
    fitMargins(text(), text());
    fw::Label::resizeEvent(event);
}

#include "console/widgets.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QStyle>
#include <QGlyphRun>
#include <QRawFont>
#include <QPainter>
#include <QtMath>
#include <QStyleOption>
#include <QStyleOptionSlider>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

FaderSlider::FaderSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {}

void FaderSlider::checkGeometry() const
{
    const Geometry now{style(),       size(),           minimum(), maximum(), orientation(), invertedAppearance(),
                       tickPosition()};
    if (geometry_ == now) return;
    geometry_ = now;
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    groove_ = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    handles_.assign(static_cast<size_t>(std::clamp(maximum() - minimum() + 1, 1, kHandlesKept)), QRect());
}

QRect FaderSlider::handleRect() const
{
    checkGeometry();
    const qint64 at = qint64(sliderPosition()) - minimum();
    const bool kept = at >= 0 && at < qint64(handles_.size());
    if (kept && !handles_[size_t(at)].isNull()) return handles_[size_t(at)];
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect r = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    if (kept) handles_[size_t(at)] = r;
    return r;
}

QRect FaderSlider::grooveRect() const
{
    checkGeometry();
    return groove_;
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

namespace {
// What makes two sliders look alike to the style, but for the value.
struct SliderLook {
    const QStyle* style;
    QSize size;
    qreal ratio;
    Qt::Orientation orientation;
    bool upsideDown;
    int tickPosition;
    int tickInterval;
    int state;
    int active;
    QPalette palette;
    bool operator==(const SliderLook& o) const
    {
        // Each widget holds its palette of its own: alike when the colours are.
        return style == o.style && size == o.size && ratio == o.ratio && orientation == o.orientation &&
               upsideDown == o.upsideDown && tickPosition == o.tickPosition && tickInterval == o.tickInterval &&
               state == o.state && active == o.active &&
               (palette.cacheKey() == o.palette.cacheKey() || palette == o.palette);
    }
};

SliderLook lookOf(const QStyleOptionSlider& opt, const QWidget* w, QStyle::State states, bool withActive)
{
    return {w->style(),
            opt.rect.size(),
            w->devicePixelRatioF(),
            opt.orientation,
            opt.upsideDown,
            int(opt.tickPosition),
            opt.tickInterval,
            int(opt.state & states),
            withActive ? int(opt.activeSubControls) : 0,
            opt.palette};
}

// The slider's parts as the style draws them with the value at `position`,
// on a transparent image of the slider's size.
QImage drawnParts(const QStyleOptionSlider& base, const QWidget* w, int position, QStyle::SubControls parts)
{
    QStyleOptionSlider opt = base;
    opt.sliderPosition = position;
    opt.sliderValue = position;
    opt.subControls = parts;
    const qreal ratio = w->devicePixelRatioF();
    QImage image((QSizeF(opt.rect.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    w->style()->drawComplexControl(QStyle::CC_Slider, &opt, &p, w);
    return image;
}

// The smallest rectangle (in the image's pixels) that holds all its ink.
QRect inkOf(const QImage& image)
{
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// A few looks are in use at once (the channel faders share one; hovering or
// dragging a handle adds one); older ones are dropped past this many.
constexpr size_t kLooksKept = 16;

template <typename T, typename Make>
const T& cached(std::vector<std::pair<SliderLook, std::unique_ptr<T>>>& cache, const SliderLook& key, Make make)
{
    for (size_t i = 0; i < cache.size(); ++i) {
        if (!(cache[i].first == key)) continue;
        if (i + 1 != cache.size()) std::rotate(cache.begin() + long(i), cache.begin() + long(i) + 1, cache.end());
        return *cache.back().second;
    }
    if (cache.size() >= kLooksKept) cache.erase(cache.begin());
    cache.emplace_back(key, make());
    return *cache.back().second;
}
} // namespace

// The groove drawn with the handle at either end. On each side of the
// handle the groove looks as it does with the handle at the far end: the
// rows (or columns) before the handle come from `before`, drawn with the
// handle at the end the value runs towards, the rest from `after`.
struct FaderSlider::Groove {
    QImage before;
    QImage after;
};

// The handle alone and where its ink lies, from the handle's top left.
struct FaderSlider::Handle {
    QImage ink;
    QPoint offset;
};

const FaderSlider::Groove& FaderSlider::groove(const QStyleOptionSlider& opt) const
{
    static std::vector<std::pair<SliderLook, std::unique_ptr<Groove>>> cache;
    const QStyle::State states = QStyle::State_Enabled | QStyle::State_Active | QStyle::State_HasFocus |
                                 QStyle::State_Horizontal;
    return cached<Groove>(cache, lookOf(opt, this, states, false), [&] {
        auto g = std::make_unique<Groove>();
        const QStyle::SubControls parts = QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks;
        QImage atMin = drawnParts(opt, this, opt.minimum, parts);
        QImage atMax = drawnParts(opt, this, opt.maximum, parts);
        QStyleOptionSlider o = opt;
        o.sliderPosition = opt.minimum;
        const QRect minHandle = style()->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderHandle, this);
        o.sliderPosition = opt.maximum;
        const QRect maxHandle = style()->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderHandle, this);
        const bool maxLater = opt.orientation == Qt::Vertical ? maxHandle.center().y() > minHandle.center().y()
                                                              : maxHandle.center().x() > minHandle.center().x();
        g->before = maxLater ? std::move(atMax) : std::move(atMin);
        g->after = maxLater ? std::move(atMin) : std::move(atMax);
        return g;
    });
}

const FaderSlider::Handle& FaderSlider::handle(const QStyleOptionSlider& opt) const
{
    static std::vector<std::pair<SliderLook, std::unique_ptr<Handle>>> cache;
    const QStyle::State states = QStyle::State_Enabled | QStyle::State_Active | QStyle::State_HasFocus |
                                 QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_Horizontal;
    return cached<Handle>(cache, lookOf(opt, this, states, true), [&] {
        auto h = std::make_unique<Handle>();
        const QImage drawn = drawnParts(opt, this, opt.sliderPosition, QStyle::SC_SliderHandle);
        const QRect ink = inkOf(drawn);
        const QRect at = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
        if (!ink.isNull()) {
            h->ink = drawn.copy(ink);
            h->ink.setDevicePixelRatio(drawn.devicePixelRatio());
            const qreal ratio = drawn.devicePixelRatio();
            h->offset = QPoint(qFloor(ink.left() / ratio), qFloor(ink.top() / ratio)) - at.topLeft();
        }
        return h;
    });
}

void FaderSlider::paintEvent(QPaintEvent* event)
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const Groove& g = groove(opt);
    const Handle& h = handle(opt);
    const QRect knob = handleRect();
    // Where the groove changes from one image to the other: the handle's
    // middle, so the change lies under the handle.
    QRect before = rect();
    QRect after = rect();
    if (orientation() == Qt::Vertical) {
        before.setBottom(knob.center().y());
        after.setTop(knob.center().y() + 1);
    } else {
        before.setRight(knob.center().x());
        after.setLeft(knob.center().x() + 1);
    }
    const qreal ratio = g.before.devicePixelRatio();
    const auto source = [ratio](const QRect& r) {
        return QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio);
    };
    QPainter p(this);
    // The raster engine splits a blend of more than a few dozen rows among
    // its threads; a whole slider (after a cue or an expose) goes in strips.
    constexpr int kStripRows = 48;
    const auto draw = [&](const QRect& r, const QImage& image) {
        for (int top = r.top(); top <= r.bottom(); top += kStripRows) {
            const QRect strip(r.left(), top, r.width(), std::min(kStripRows, r.bottom() + 1 - top));
            p.drawImage(strip, image, source(strip));
        }
    };
    for (const QRect& r : event->region()) {
        draw(r & before, g.before);
        draw(r & after, g.after);
    }
    if (!h.ink.isNull()) p.drawImage(knob.topLeft() + h.offset, h.ink);
    paintedHandle_ = knob;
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

// The glyphs of the alphabet (kCapitals and the blank) in one font. A line
// is drawn with a carriage return as a blank, as the text layout does.
struct TextLabel::Glyphs {
    static constexpr int kSize = 23;
    QFont font;
    QRawFont raw;
    quint32 glyph[kSize] = {};
    qreal advance[kSize] = {};
    qreal kern[kSize][kSize] = {};  // what the layout adds between two characters
    qreal widest = 0;               // the widest advance of a character of the alphabet
    QRect capitalInk;               // the ink of every character of the alphabet
    int height = 0;                 // the font's line height and ascent, in whole pixels
    int ascent = 0;
    qreal lineHeight = 0;           // and as the text layout places a line
    qreal lineAscent = 0;
    bool valid = false;
};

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
        const Glyphs* g = glyphsFor(font());
        const QRect ink = g ? g->capitalInk : QFontMetrics(font()).tightBoundingRect(kCapitals);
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
    if (isEnabled() && drawGlyphs(painter, part)) return;
    QStyleOption opt;
    opt.initFrom(this);
    style()->drawItemText(&painter, rect(), static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())),
                          opt.palette, isEnabled(), part, foregroundRole());
}

namespace {
// The character's place in the alphabet (kCapitals, then the blank).
int letter(QChar c)
{
    // Looked up for every character of a line on every frame.
    static const auto table = [] {
        std::array<qint8, 128> t{};
        t.fill(-1);
        for (qsizetype i = 0; i < kCapitals.size(); ++i)
            if (kCapitals[i].unicode() < 128) t[kCapitals[i].unicode()] = static_cast<qint8>(i);
        t[' '] = t['\r'] = static_cast<qint8>(kCapitals.size());
        return t;
    }();
    const char16_t u = c.unicode();
    if (u < 128) return table[u];
    return static_cast<int>(kCapitals.indexOf(c));
}
} // namespace

QString TextLabel::visiblePart(const QString& t) const
{
    if (!(alignment() & Qt::AlignLeft) || layoutDirection() != Qt::LeftToRight || !capitalsOnly(t)) return t;
    const Glyphs* g = glyphsFor(font());
    if (!g) return t;
    // Up to where the characters so far reach two of the widest past the
    // right edge, and two characters more.
    const qreal edge = width() + 2 * g->widest;
    qreal x = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        x += t[i].unicode() < 128 ? g->advance[letter(t[i])] : g->widest;
        if (x > edge) return i + 3 < t.size() ? t.left(i + 3) : t;
    }
    return t;
}

const TextLabel::Glyphs* TextLabel::glyphsFor(const QFont& font)
{
    // Kept to the end of the process: a raw font must not outlive the
    // application, so the tables are never destroyed.
    static auto* const tables = new std::vector<std::unique_ptr<Glyphs>>;
    // Looked up for each font a text is tried in, on every frame: the size
    // and width tell most tables apart before the whole font is compared.
    const int pixels = font.pixelSize();
    const int stretch = font.stretch();
    for (const auto& t : *tables)
        if (t->font.pixelSize() == pixels && t->font.stretch() == stretch && t->font == font &&
            t->font.resolveMask() == font.resolveMask())
            return t->valid ? t.get() : nullptr;
    auto table = std::make_unique<Glyphs>();
    Glyphs& g = *table;
    g.font = font;
    tables->push_back(std::move(table));
    const QString alphabet = kCapitals + QStringLiteral(" ");
    // The raw font of the text layout's own glyphs: the same font engine (and
    // so the same rendering) as a label's text, where QRawFont::fromFont
    // would make an engine of its own.
    {
        QTextLayout layout(alphabet, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        if (runs.size() != 1) return nullptr;
        g.raw = runs.front().rawFont();
    }
    const QList<quint32> ids = g.raw.glyphIndexesForString(alphabet);
    if (!g.raw.isValid() || ids.size() != alphabet.size() || ids.contains(0u)) return nullptr;
    const QFontMetricsF fm(font);
    g.lineHeight = fm.height();
    g.lineAscent = fm.ascent();
    for (int i = 0; i < Glyphs::kSize; ++i) {
        g.glyph[i] = ids[i];
        g.advance[i] = fm.horizontalAdvance(alphabet[i]);
        // The ellipsis ends a text: it never counts.
        if (alphabet[i].unicode() < 128) g.widest = std::max(g.widest, g.advance[i]);
    }
    for (int i = 0; i < Glyphs::kSize; ++i)
        for (int j = 0; j < Glyphs::kSize; ++j)
            g.kern[i][j] = fm.horizontalAdvance(QString(alphabet[i]) + alphabet[j]) - g.advance[i] - g.advance[j];
    const QFontMetrics whole(font);
    g.capitalInk = whole.tightBoundingRect(kCapitals);
    g.height = whole.height();
    g.ascent = whole.ascent();
    g.valid = true;
    return &g;
}

qreal TextLabel::runWidth(const Glyphs& g, const QString& t, qreal limit)
{
    qreal x = 0;
    int before = -1;
    for (const QChar ch : t) {
        const int c = letter(ch);
        if (before >= 0) x += g.kern[before][c];
        x += g.advance[c];
        if (x > limit) return x;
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
        const qreal width = runWidth(*g, t, box.width() + 1);
        if (width > box.width() + 1) return 0;
        if (std::ceil(width) + 1 > box.width()) return -1;
        double top = 0;
        if (flags & Qt::AlignBottom) top = box.height() - g->height;
        else if (flags & Qt::AlignVCenter) top = (box.height() - g->height) / 2.0;
        const double baseline = top + g->ascent;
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
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    qreal left = area.left();
    const qreal width = x;
    if (align & Qt::AlignRight) left = area.left() + area.width() - width;
    else if (align & Qt::AlignHCenter) left = area.left() + (area.width() - width) / 2;
    qreal top = area.top() + (area.height() - g.lineHeight) / 2;
    if (align & Qt::AlignTop) top = area.top();
    else if (align & Qt::AlignBottom) top = area.top() + area.height() - g.lineHeight;
    QGlyphRun run;
    run.setRawFont(g.raw);
    run.setGlyphIndexes(ids);
    run.setPositions(at);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawGlyphRun(QPointF(left, top + g.lineAscent), run);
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

#include "console/widgets.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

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

void TextLabel::keepRepaintsToTextLine()
{
    toTextLine_ = true;
    fitMargins();
}

void TextLabel::fitMargins()
{
    if (!toTextLine_) return;
    // The text is centred on the contents rectangle: taking m rows off both
    // its top and its bottom keeps the centre, and the line still fits.
    const int line = static_cast<int>(std::ceil(QFontMetricsF(font()).height()));
    const int m = std::max(0, (height() - line) / 2);
    QMargins margins = contentsMargins();
    if (margins.top() == m && margins.bottom() == m) return;
    margins.setTop(m);
    margins.setBottom(m);
    setContentsMargins(margins);
    inkValid_ = false;
}

QRect TextLabel::lineRect() const
{
    const QRect contents = contentsRect();
    const int h = QFontMetrics(font()).height();
    QRect line(contents.left(), contents.top() + (contents.height() - h) / 2, contents.width(), h);
    if (alignment() & Qt::AlignTop) line.moveTop(contents.top());
    else if (alignment() & Qt::AlignBottom) line.moveBottom(contents.bottom());
    return line;
}

QRect TextLabel::inkRect() const
{
    const QString t = text();
    const QRect contents = contentsRect();
    if (inkValid_ && t == inkText_ && contents == inkContents_ && alignment() == inkAlignment_)
        return inkRect_;
    const QFontMetrics fm(font());
    const int flags = static_cast<int>(alignment());
    const QRect line = style()->itemTextRect(fm, contents, flags, isEnabled(), t);
    QRect ink = line;
    if (!t.contains(QLatin1Char('\n')) && !wordWrap())
        ink = fm.tightBoundingRect(t).translated(line.left(), line.top() + fm.ascent());
    inkText_ = t;
    inkContents_ = contents;
    inkAlignment_ = alignment();
    inkRect_ = ink.adjusted(-2, -2, 2, 2);
    inkValid_ = true;
    return inkRect_;
}

void TextLabel::paintEvent(QPaintEvent* event)
{
    // Plain text only: anything else (a picture, rich text, a frame) draws
    // as a label always does.
    const QString t = text();
    const bool plain = textFormat() == Qt::PlainText ||
                       (textFormat() == Qt::AutoText && !Qt::mightBeRichText(t));
    if (plain && !t.isEmpty() && frameShape() == QFrame::NoFrame && margin() == 0 && indent() <= 0 &&
        !t.contains(QLatin1Char('\n')) && !wordWrap()) {
        // The rows of the text line, from the font alone; its ink (which
        // takes laying the text out) only where a repaint meets them in part.
        const QRect line = lineRect();
        const QRegion& region = event->region();
        if (!region.intersects(line.adjusted(-2, -2, 2, 2))) return;
        if (!region.boundingRect().contains(line & contentsRect()) && !region.intersects(inkRect()))
            return;
    }
    QLabel::paintEvent(event);
}

void TextLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::EnabledChange) {
        inkValid_ = false;
        fitMargins();
    }
    QLabel::changeEvent(event);
}

void TextLabel::resizeEvent(QResizeEvent* event)
{
    inkValid_ = false;
    fitMargins();
    QLabel::resizeEvent(event);
}

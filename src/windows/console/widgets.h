#pragma once
// Controls of the console window that repaint only what a change touches.
//
// The window's controls overlap (the output lines lie over the level
// numbers, the crossfader under the buttons beside it), and Qt repaints every
// sibling that a dirty rectangle meets. During a fade the crossfader and the
// output lines change on every tick, so these controls keep their own dirty
// rectangles small and skip drawing where nothing of theirs is.
#include "platform/framework/texts.h"

#include <QSlider>

#include <vector>

class QStyleOptionSlider;

// A slider whose value change repaints the band between the handle as last
// painted and the handle now (the groove's highlight changes only there),
// instead of the whole slider.
//
// It paints from images the style drew once: the groove with its highlight
// on either side, and the handle. The style's own slider drawing fills
// shapes as tall as the slider on every paint, which the raster engine hands
// to its pool of threads however small the repaint; copying the rows a
// repaint needs from an image stays on the painting thread.
class FaderSlider : public QSlider {
    Q_OBJECT
public:
    FaderSlider(Qt::Orientation orientation, QWidget* parent);
    // The rectangle a value change from the painted handle to the current
    // one repaints; the whole slider before the first paint.
    QRect valueChangeRect() const;

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The handle at the current position and the groove, from the style,
    // kept for each position while the slider's size, range and look stay.
    QRect handleRect() const;
    QRect grooveRect() const;
    void checkGeometry() const;
    struct Geometry {
        const QStyle* style = nullptr;
        QSize size;
        int minimum = 0, maximum = 0;
        Qt::Orientation orientation = Qt::Vertical;
        bool inverted = false;
        int ticks = 0;
        bool operator==(const Geometry&) const = default;
    };
    static constexpr int kHandlesKept = 1024;
    mutable Geometry geometry_;
    mutable QRect groove_;
    mutable std::vector<QRect> handles_;
    struct Groove;
    struct Handle;
    // The images for the slider as it stands, drawn by the style on first
    // use; shared by the sliders that look alike.
    const Groove& groove(const QStyleOptionSlider& opt) const;
    const Handle& handle(const QStyleOptionSlider& opt) const;
    QRect paintedHandle_;
};

// A one-line label (a fw::Label: plain text, its bounded prefix, fitted to
// its box) that draws nothing when a repaint misses its text (the
// background is its parent's). A label that changes on every frame can also
// keep its text changes to the rows its text leaves ink on, so that a
// control it overlaps is not repainted.
class TextLabel : public fw::Label {
    Q_OBJECT
public:
    using fw::Label::Label;
    // From now on a text change repaints the rows the old and the new text
    // leave ink on (taken from the font, for texts of digits, capitals and
    // blanks; the whole line for any other text). The text stays exactly where
    // a plain label draws it.
    void keepRepaintsToInk();
    // Where the text leaves ink, with a margin for antialiasing, in the
    // label's coordinates.
    QRect inkRect() const;
    // The rows of a one-line text, across the label's text area.
    QRect lineRect() const;
    // The rows a text leaves ink on (see keepRepaintsToInk).
    QRect inkRows(const QString& text) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Narrows or widens the rows a text change repaints (fw::Label::setText).
    void textChanging(const QString& next) override;
    QRect textBox() const override { return textArea(); }
    // A line of the alphabet that fits in the base font, or that not even
    // the smallest font holds (cut at its end as FitText cuts it).
    std::optional<fw::TextFit> fitWithoutLayout(const QFont& base, const QString& text, const QSize& box,
                                                int flags) const override;

private:
    // Where the text is laid out: the contents, or with keepRepaintsToInk the
    // whole label (its contents are the rows that repaint).
    QRect textArea() const;
    void fitMargins(const QString& before, const QString& after);
    // The part of a text that can show in the label (all of it, but for a
    // left-aligned line of capitals longer than the label).
    QString visiblePart(const QString& text) const;
    // Draws a one-line text of digits, capitals and blanks from glyphs and
    // advances (and pair kerning) taken once per font, where the text layout
    // would put them, without laying the text out; false for any other text.
    bool drawGlyphs(QPainter& painter, const QString& text);
    struct Glyphs;
    // The glyph table of a font, shared by the labels drawn in it (built
    // once per font); null when the font lacks a character of the alphabet.
    static const Glyphs* glyphsFor(const QFont& font);
    // The advance of a text of the alphabet, kerning included; once past
    // `limit`, the advance so far.
    static qreal runWidth(const Glyphs& g, const QString& text, qreal limit);
    bool toInk_ = false;
    mutable QString inkText_;
    mutable QRect inkRect_;
    mutable QRect inkArea_;
    mutable Qt::Alignment inkAlignment_;
    mutable bool inkValid_ = false;
    // inkRows for the area, alignment and font as they stand.
    mutable QRect capitalRows_;
    mutable QRect lineRows_;
    mutable QRect rowsArea_;
    mutable Qt::Alignment rowsAlignment_;
    mutable bool rowsValid_ = false;
};

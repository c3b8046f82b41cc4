#pragma once
// Controls of the console window that repaint only what a change touches.
//
// The window's controls overlap (the output lines lie over the level
// numbers, the crossfader under the buttons beside it), and Qt repaints every
// sibling that a dirty rectangle meets. During a fade the crossfader and the
// output lines change on every tick, so these controls keep their own dirty
// rectangles small and skip drawing where nothing of theirs is.
#include <QLabel>
#include <QSlider>

// A slider whose value change repaints the band between the handle as last
// painted and the handle now (the groove's highlight changes only there),
// instead of the whole slider.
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
    QRect handleRect() const;
    QRect grooveRect() const;
    QRect paintedHandle_;
};

// A one-line label that draws nothing when a repaint misses its text (the
// background is its parent's), and that can keep its own text changes to the
// band of its text line, so that a control it overlaps is not repainted.
class TextLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    // A text change repaints the rows of the text line only: equal top and
    // bottom contents margins take the rows above and below it out of the
    // contents rectangle, which leaves the text exactly where it was drawn.
    void keepRepaintsToTextLine();
    // Where the text leaves ink, with a margin for antialiasing, in the
    // label's coordinates.
    QRect inkRect() const;
    // The rows of a one-line text, across the contents.
    QRect lineRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitMargins();
    bool toTextLine_ = false;
    mutable QString inkText_;
    mutable QRect inkRect_;
    mutable QRect inkContents_;
    mutable Qt::Alignment inkAlignment_;
    mutable bool inkValid_ = false;
};

// Fader labels, drawn along the faders on the canvas.
//
// Qt paints only inside paint events, so the canvas is redrawn from the
// labels as they stand: drawLabel and eraseLabel ask for a repaint of one
// label's strip, drawLabels (outside a paint) for a repaint of every strip
// whose label changed since it was last asked, and the paint event draws
// every label whose strip it covers. A label
// therefore always shows its current text, never the tail of an older one.
#include "console/win_main.h"
#include "platform/framework/texts.h"
#include "showdata/module1_routines.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {
// The label strip of fader i, in canvas coordinates: 12 pixels wide from
// 3 pixels left of the fader's left edge, 220 high from the top. Taken from
// the controls' positions each time.
constexpr int kStripLeft = -3;
constexpr int kStripWidth = 12;
constexpr int kStripHeight = 220;
// The anchor: 6 pixels right of the fader's left edge, 100 down.
constexpr int kAnchorX = 6;
constexpr int kAnchorY = 100;
// A quarter turn, counter-clockwise, so the text reads upwards along the fader.
constexpr double kRotation = -1.57;
constexpr double kRadToDeg = 57.29577951308232;
const QColor kLabelColour(0, 200, 0);

int faderOffset(const WinMain* w, int i) { return w->Slider1[static_cast<size_t>(i)]->x() - w->Canvas1->x(); }

QRect strip(const WinMain* w, int i)
{
    return {faderOffset(w, i) + kStripLeft, 0, kStripWidth, kStripHeight};
}

int labelCount() { return std::clamp(Module1::numChannels, 0, 24); }

QFont labelFont()
{
    QFont f(QStringLiteral("Helvetica"));
    f.setStyleHint(QFont::SansSerif);
    // Small enough that a line of text fits the strip's width once turned.
    f.setPixelSize(10);
    return f;
}
} // namespace

void WinMain::drawLabel(int i)
{
    if (!Canvas1 || i < 0 || i >= labelCount()) return;
    Canvas1->update(strip(this, i));
}

void WinMain::eraseLabel(int i)
{
    // The repaint clears the strip to the background before the label is
    // drawn again.
    drawLabel(i);
}

void WinMain::drawLabels()
{
    if (!Canvas1) return;
    if (!Canvas1->inPaint) {
        // Only a strip whose label changed is repainted: the canvas lies over
        // the faders, and repainting it repaints every fader beneath.
        for (int i = 0; i < labelCount(); ++i) {
            QString& shown = Canvas1->shown[static_cast<size_t>(i)];
            const QString& label = Module1::faderLabel[static_cast<size_t>(i)];
            if (shown == label) continue;
            shown = label;
            Canvas1->update(strip(this, i));
        }
        return;
    }
    QPainter p(Canvas1);
    const QFont font = labelFont();
    p.setFont(font);
    p.setPen(kLabelColour);
    const QFontMetrics metrics(font);
    for (int i = 0; i < labelCount(); ++i) {
        const QString& label = Module1::faderLabel[static_cast<size_t>(i)];
        if (label.isEmpty()) continue;
        const QRect s = strip(this, i);
        if (!Canvas1->paintRegion.intersects(s)) continue;
        p.save();
        // Nothing of a label reaches past its strip, whatever its length.
        p.setClipRect(s);
        p.translate(faderOffset(this, i) + kAnchorX, kAnchorY);
        p.rotate(kRotation * kRadToDeg);
        // Turned, the text is centred on the anchor along the fader (at most
        // 100 pixels each way, so it ends at the strip's top) and fills the
        // strip's width (y = -9..3 across the turned box).
        const QRectF box(-kAnchorY, kStripLeft - kAnchorX, 2 * kAnchorY, kStripWidth);
        const QString text = metrics.elidedText(fw::ShownPrefix(label), Qt::ElideRight, 2 * kAnchorY);
        p.drawText(box, Qt::AlignCenter, text);
        p.restore();
    }
}

// Fader labels, drawn along the faders on the canvas.
#include "console/win_main.h"
#include "showdata/module1.h"

#include <QPainter>
#include <QPaintEvent>

namespace {
// Canvas x of fader i's left edge.
int faderOffset(const WinMain* w, int i) { return w->Slider1[i]->x() - w->Canvas1->x(); }
} // namespace

// Qt paints only inside paint events: drawing a label asks for a repaint of
// its strip, and the paint event draws every label in it.
void WinMain::drawLabel(int i)
{
    if (i < 0 || i >= 24) return;
    Canvas1->update(faderOffset(this, i) - 3, 0, 12, 220);
}

void WinMain::eraseLabel(int i) { drawLabel(i); }

void WinMain::drawLabels()
{
    if (!Canvas1) return;
    if (Canvas1->inPaint) {
        QPainter p(Canvas1);
        QFont f(QStringLiteral("Helvetica"));
        f.setPixelSize(10);
        p.setFont(f);
        p.setPen(QColor(0, 200, 0));
        for (int i = 0; i < Module1::numChannels && i < 24; ++i) {
            if (Module1::faderLabel[i].isEmpty()) continue;
            p.save();
            p.translate(faderOffset(this, i) + 6, 100);
            p.rotate(-1.57 * 180.0 / 3.14159265358979323846);
            // Runs along the fader inside the strip x d-3..d+9, y 0..220.
            p.drawText(QRectF(-120, -9, 220, 12), Qt::AlignCenter, Module1::faderLabel[i]);
            p.restore();
        }
    } else {
        Canvas1->update();
    }
}

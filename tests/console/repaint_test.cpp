// What the console window shows after partial repaints is what a full
// repaint would show: the controls that change on every frame repaint only
// their own rectangles, and nothing they leave out may go stale.
#include "console_fixture.h"

#include "console/widgets.h"
#include "console/win_main.h"
#include "platform/framework/fonts.h"
#include "model/module1.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QScreen>
#include <QThread>

#include <map>

namespace {

// Paints what is pending now, as the window's update request would.
void paintPending(QWidget* window)
{
    QCoreApplication::processEvents();
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window, &request);
}

// The window as its backing store holds it (the offscreen screen grabs it
// from there), and as a full repaint draws it.
QImage shown(QWidget* window)
{
    return QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}
QImage repainted(QWidget* window) { return window->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Collects the regions a widget is asked to paint.
class PaintRegions : public QObject {
public:
    explicit PaintRegions(QWidget* w) { w->installEventFilter(this); }
    QRegion region;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

QRegion changedPixels(const QImage& a, const QImage& b)
{
    QRegion r;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) r += QRect(x, y, 1, 1);
    return r;
}

class Repaint : public ConsoleTest {};

TEST_F(Repaint, AFadeShowsWhatAFullRepaintShows)
{
    for (int i = 0; i < 24; ++i) Module1::faderLabel[static_cast<size_t>(i)] = QStringLiteral("Wash %1").arg(i + 1);
    win()->drawLabels();
    for (int i = 0; i < 24; ++i) win()->setFaderLevel(i, (i * 37) % 101);
    for (int i = 1; i <= 24; ++i) Module1::blindLevel[i] = (i * 53) % 101;
    win()->lblFadeTime->setText(QStringLiteral("1"));
    paintPending(win());
    ASSERT_EQ(shown(win()), repainted(win()));

    win()->doGo();
    tick();
    // The output lines repaint rows that do not reach the level numbers
    // beneath them.
    for (QLabel* line : {static_cast<QLabel*>(win()->lblOutput), static_cast<QLabel*>(win()->lblUSB)})
        for (QLabel* level : win()->SliderLabel1)
            EXPECT_FALSE(line->contentsRect().translated(line->pos()).intersects(level->geometry()))
                << line->objectName().toStdString() << " over " << level->objectName().toStdString();
    for (int t = 2; t <= 65; ++t) {
        tick();
        paintPending(win());
        // Every tick moves the crossfader and rewrites both output lines;
        // the fade time changes every sixth tick; the last ticks load the
        // next cue.
        if (t <= 8 || t % 10 == 0 || t >= 59) {
            ASSERT_EQ(shown(win()), repainted(win())) << "after tick " << t;
        }
    }
    // A label change repaints its strip.
    Module1::faderLabel[3] = QStringLiteral("Spot");
    win()->drawLabels();
    paintPending(win());
    EXPECT_EQ(shown(win()), repainted(win()));
}

TEST_F(Repaint, ASliderStepRepaintsTheBandBetweenItsHandles)
{
    struct Step {
        const char* slider;
        int from, to;
        bool small; // a step of a few pixels repaints less than the slider
    } steps[] = {
        {"slXfader", 255, 253, true}, {"slXfader", 120, 117, true}, {"slXfader", 2, 0, true},
        {"slXfader", 255, 0, false},  {"slXfader", 0, 255, false},  {"Slider1_5", 100, 99, true},
        {"Slider1_5", 0, 100, false}, {"slGrandMaster", 0, 1, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.slider + std::string(" ") + std::to_string(s.from) + " -> " + std::to_string(s.to));
        auto* slider = win()->findChild<QSlider*>(QString::fromLatin1(s.slider));
        ASSERT_NE(slider, nullptr);
        const bool enabled = Module1::enableXfader;
        Module1::enableXfader = false;
        slider->setValue(s.from);
        paintPending(win());
        const QImage before = slider->grab().toImage();
        QRegion region;
        {
            PaintRegions painted(slider);
            slider->setValue(s.to);
            paintPending(win());
            region = painted.region;
        }
        const QImage after = slider->grab().toImage();
        Module1::enableXfader = enabled;
        const QRegion changed = changedPixels(before, after);
        EXPECT_FALSE(changed.isEmpty());
        EXPECT_TRUE((changed - region).isEmpty()) << "pixels changed outside the repaint";
        if (s.small) {
            EXPECT_LT(region.boundingRect().height(), slider->height() / 4);
        }
    }
}

// The context switches of each of Qt's pooled threads, by thread id.
std::map<int, long> pooledThreadSwitches()
{
    std::map<int, long> out;
    QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || !comm.readAll().startsWith("Thread (pooled)")) continue;
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly)) continue;
        long switches = 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.contains("ctxt_switches:")) switches += line.split(':').last().trimmed().toLong();
        out[tid.toInt()] = switches;
    }
    return out;
}

// The same once the pool is at rest: the window's first paint may have
// handed its threads work that is still ending (unchanged for 100 ms).
std::map<int, long> pooledThreadSwitchesAtRest()
{
    std::map<int, long> last = pooledThreadSwitches();
    for (int i = 0; i < 50; ++i) {
        QThread::msleep(100);
        std::map<int, long> now = pooledThreadSwitches();
        if (now == last) break;
        last = std::move(now);
    }
    return last;
}

TEST_F(Repaint, AFadeAndTheNextCueAreDrawnWithoutWakingOtherThreads)
{
    // The crossfader moves on every tick of a fade and the output lines
    // change; at its end the next cue moves the channel faders. None of
    // these repaints may hand work to the painting pool.
    win()->lblFadeTime->setText(QStringLiteral("1"));
    for (int i = 1; i <= 24; ++i) Module1::blindLevel[i] = (i * 41) % 101;
    paintPending(win());
    const auto faderValues = [this] {
        QList<int> values;
        for (int i = 0; i < 24; ++i) values << win()->findChild<QSlider*>(QStringLiteral("Slider1_%1").arg(i))->value();
        return values;
    };
    const QList<int> fadersBefore = faderValues();
    const std::map<int, long> before = pooledThreadSwitchesAtRest();
    win()->doGo();
    int lowest = 255;
    for (int t = 1; t <= 62; ++t) {
        tick();
        lowest = std::min(lowest, win()->slXfader->value());
        paintPending(win());
    }
    EXPECT_LE(lowest, 5) << "the crossfader ran down";
    EXPECT_EQ(win()->slXfader->value(), 255) << "the next cue is loaded";
    EXPECT_NE(faderValues(), fadersBefore) << "the faders took the faded levels";
    for (const auto& [tid, switches] : pooledThreadSwitches()) {
        const auto old = before.find(tid);
        EXPECT_TRUE(old != before.end()) << "a pooled thread started during the fade: " << tid;
        if (old != before.end()) {
            EXPECT_EQ(switches, old->second) << "pooled thread " << tid << " woke during the fade";
        }
    }
}

TEST(TextLabelLine, TextStaysWhereAFrameworkLabelDrawsIt)
{
    struct Case {
        int size, width, height;
        Qt::Alignment align;
        const char* text;
    } cases[] = {
        {12, 379, 20, Qt::AlignLeft | Qt::AlignVCenter, " 0 0 0 171 196 227 5 28 56 89 110 135 166 201"},
        // Longer than the label: the part past its edge is not drawn.
        {12, 379, 20, Qt::AlignLeft | Qt::AlignVCenter,
         " 0 0 0 0 0 0 171 196 227 5 28 56 89 110 135 166 201 224 252 28 48 74 105 140 255 255 255"},
        {12, 302, 20, Qt::AlignLeft | Qt::AlignVCenter, "W 0 0 0 0 0 0 0 AB C4 E3 5 1C 38 59 6E 87 A6 C9 E0 FC 1C 30 4A 69 8C \r"},
        {12, 302, 20, Qt::AlignLeft | Qt::AlignVCenter, "W 0 0 0 AB C4 E3 5 1C \r"},
        {14, 50, 21, Qt::AlignRight | Qt::AlignVCenter, "1.9"},
        {0, 25, 20, Qt::AlignRight | Qt::AlignVCenter, "0.5"},
        {11, 152, 17, Qt::AlignLeft | Qt::AlignVCenter, "command line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QWidget ground;
        ground.resize(400, 60);
        // The reference: a label of the framework (fitted, bounded prefix).
        fw::Label plain(QString::fromLatin1(c.text), &ground);
        TextLabel line(QString::fromLatin1(c.text), &ground);
        for (fw::Label* l : {&plain, static_cast<fw::Label*>(&line)}) {
            l->setGeometry(0, 0, c.width, c.height);
            l->setFont(fw::SystemFont(c.size));
            l->setAlignment(c.align);
        }
        line.keepRepaintsToInk();
        EXPECT_LT(line.contentsRect().height(), c.height);
        EXPECT_EQ(line.grab().toImage(), plain.grab().toImage());
        // A smaller font (as where a text must fit) keeps it so.
        plain.setFont(fw::SystemFont(9));
        line.setFont(fw::SystemFont(9));
        EXPECT_EQ(line.grab().toImage(), plain.grab().toImage());
    }
}

} // namespace

namespace {
TEST(FaderSliderLook, IsWhatTheStyleDraws)
{
    // The images a slider paints from give what the style draws itself,
    // wherever the handle stands. Drawn onto a transparent image first, an
    // edge pixel may round one step away (of 255) from drawing it in place.
    struct Case {
        int max, value;
        bool enabled;
    } cases[] = {{255, 255, true}, {255, 0, true},   {255, 128, true}, {255, 3, true},
                 {100, 37, true},  {100, 100, true}, {100, 50, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.max) + " " + std::to_string(c.value) + (c.enabled ? "" : " disabled"));
        QWidget ground;
        ground.resize(100, 260);
        FaderSlider fader(Qt::Vertical, &ground);
        QSlider plain(Qt::Vertical, &ground);
        for (QSlider* s : {static_cast<QSlider*>(&fader), &plain}) {
            s->setGeometry(0, 0, 33, 233);
            s->setRange(0, c.max);
            s->setValue(c.value);
            s->setInvertedAppearance(true);
            s->setEnabled(c.enabled);
        }
        const QImage ours = fader.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage style = plain.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(ours.size(), style.size());
        int worst = 0;
        for (int y = 0; y < ours.height(); ++y)
            for (int x = 0; x < ours.width(); ++x) {
                const QRgb p = ours.pixel(x, y), q = style.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                  std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            }
        EXPECT_LE(worst, 1);
    }
}
} // namespace

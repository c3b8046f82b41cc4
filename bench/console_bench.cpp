// Output frame, fade tick and cue list figures. The console writes to a
// pseudo-terminal whose other side a thread drains, so the figures hold the
// port's own queue and the write call (the kernel's copy included).
#include "console/menubar.h"
#include "console/win_main.h"
#include "cuelist/win_cuelist.h"
#include "model/coremidi_module.h"
#include "model/midi_state.h"
#include "model/module1.h"
#include "platform/framework/dialogs.h"
#include "platform/framework/listbox.h"
#include "platform/framework/ticks.h"
#include "platform/serial/serialport.h"
#include "showdata/module1_routines.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

int clockNow = 1000;

void patchAddresses(int top)
{
    Module1::setTopDMX(top);
    // Spread the addresses over the 24 channels.
    for (int i = 1; i <= 24; ++i) Module1::patch[i].clear();
    for (int a = 1; a <= top; ++a) {
        QString& p = Module1::patch[(a - 1) % 24 + 1];
        if (!p.isEmpty()) p += QLatin1Char(',');
        p += QString::number(a);
    }
}

// Frames (carriage returns) the line's other side has read.
std::atomic<long> framesReceived{0};

// Waits (untimed) until the other side has read `count` frames, so that the
// next frame finds the line free and is written, not left waiting behind
// the last one (where a newer frame would only replace it).
bool waitForFrames(long count)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (framesReceived.load() < count) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents();
        std::this_thread::yield();
    }
    return true;
}

void BM_OutputFrame(benchmark::State& state)
{
    patchAddresses(static_cast<int>(state.range(0)));
    serial::SerialPort* port = WinMain::instance()->Serial1;
    // Frames are paced by the line's time at the port's speed (a frame of
    // 512 addresses takes about a quarter of a second at 57600 baud): the
    // fastest speed keeps the untimed waits short.
    const int speed = port->SpeedSetting();
    port->SetSpeedSetting(15);
    const bool open = port->IsOpen();
    if (open) waitForFrames(framesReceived.load() + 1); // the patch's channel count
    const long first = framesReceived.load();
    long expected = first;
    int level = 0;
    for (auto _ : state) {
        Module1::chanLevel[1] = level;
        level = (level + 1) % 101;
        Module1::updateLevels();
        if (open) {
            state.PauseTiming();
            if (!waitForFrames(++expected)) state.SkipWithError("a frame did not reach the line");
            state.ResumeTiming();
        }
    }
    // 1 when every timed frame was a real write.
    if (open)
        state.counters["writes_per_frame"] =
            static_cast<double>(framesReceived.load() - first) / static_cast<double>(state.iterations());
    port->SetSpeedSetting(speed);
}
// Wall time: the process clock would also count the thread that reads the
// line. Each frame waits (untimed) for the line, so the counts are fixed.
BENCHMARK(BM_OutputFrame)->Arg(24)->Iterations(3000)->UseRealTime();
BENCHMARK(BM_OutputFrame)->Arg(512)->Iterations(150)->UseRealTime();

// The same with the port closed: the console's own work, without the
// kernel's write.
void BM_OutputFrameNoWrite(benchmark::State& state)
{
    WinMain::instance()->Serial1->Close();
    BM_OutputFrame(state);
    WinMain::instance()->Serial1->Open();
}
BENCHMARK(BM_OutputFrameNoWrite)->Arg(24)->Arg(512);

void BM_FadeTick(benchmark::State& state)
{
    patchAddresses(24);
    WinMain* w = WinMain::instance();
    for (int i = 1; i <= 24; ++i) Module1::blindLevel[i] = 100;
    // A two-second fade moves the crossfader on every tick.
    w->lblFadeTime->setText(QStringLiteral("2"));
    w->doGo();
    for (auto _ : state) {
        ++clockNow;
        w->Timer1_Action();
        if (!w->Timer1->isActive()) {
            state.PauseTiming();
            w->lblFadeTime->setText(QStringLiteral("2"));
            w->doGo();
            state.ResumeTiming();
        }
    }
    w->Timer1->stop();
}
BENCHMARK(BM_FadeTick);

// One tick of a fade as the operator sees it: the console window is shown,
// and the tick's repaint (output lines, fade time, crossfader) is painted
// into the window's backing store.
void BM_FadeTickShown(benchmark::State& state)
{
    patchAddresses(24);
    WinMain* w = WinMain::instance();
    for (int i = 0; i < 24; ++i) Module1::faderLabel[static_cast<size_t>(i)] = QStringLiteral("Wash %1").arg(i + 1);
    for (int i = 1; i <= 24; ++i) Module1::blindLevel[i] = 100;
    w->show();
    w->drawLabels();
    QCoreApplication::processEvents();
    w->lblFadeTime->setText(QStringLiteral("2"));
    w->doGo();
    // Qt paints a window on its update request, which it delivers a few
    // milliseconds after the first change; here it is sent at once.
    const auto paint = [w] {
        QCoreApplication::processEvents();
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(w, &request);
    };
    for (auto _ : state) {
        ++clockNow;
        w->Timer1_Action();
        paint();
        if (!w->Timer1->isActive()) {
            state.PauseTiming();
            w->slXfader->setValue(255);
            w->lblFadeTime->setText(QStringLiteral("2"));
            w->doGo();
            paint();
            state.ResumeTiming();
        }
    }
    w->Timer1->stop();
    w->hide();
    for (auto& l : Module1::faderLabel) l.clear();
}
BENCHMARK(BM_FadeTickShown);

// MIDI framing and the map lookup, per message: a queue of note-ons,
// controllers and program changes, half of them mapped (at value 0, so the
// mapped trigger actions look up but do not fire), half not.
void BM_MIDIFramingAndLookup(benchmark::State& state)
{
    using namespace CoreMIDImodule_2_1;
    Module1::MIDIdict.clear();
    for (int k = 0; k < 58; ++k)
        Module1::MIDIdict.insert(QStringLiteral("90 %1").arg(k, 2, 16, QLatin1Char('0')).toUpper(), QVariant(k % 12));
    std::vector<std::uint8_t> bytes;
    int messages = 0;
    for (int m = 0; m < 256; ++m, ++messages) {
        switch (m % 4) {
        case 0: bytes.insert(bytes.end(), {0x90, static_cast<std::uint8_t>(m % 58), 0}); break;  // mapped
        case 1: bytes.insert(bytes.end(), {0x91, static_cast<std::uint8_t>(m % 100), 64}); break; // not mapped
        case 2: bytes.insert(bytes.end(), {0x90, static_cast<std::uint8_t>((m + 7) % 58), 0}); break;
        default: bytes.insert(bytes.end(), {0xC3, static_cast<std::uint8_t>(m % 128)}); break;    // not mapped
        }
    }
    InputQueue& queue = MIDIEvent[0];
    queue.front.store(0);
    for (std::size_t i = 0; i < bytes.size(); ++i) queue.bytes[i].store(bytes[i]);
    queue.back.store(static_cast<std::uint32_t>(bytes.size()));
    const int n = static_cast<int>(bytes.size());
    for (auto _ : state) {
        int framed = 0;
        for (int start = 1; start <= n;) {
            QString text;
            const int used = MIDI::frameMessage(start, n - start + 1, &text);
            if (used == 0) break;
            start += used;
            if (!text.isEmpty()) benchmark::DoNotOptimize(MIDI::mapValue(text.left(5)));
            ++framed;
        }
        benchmark::DoNotOptimize(framed);
    }
    queue.back.store(0);
    Module1::MIDIdict.clear();
    state.counters["per_message"] = benchmark::Counter(messages, benchmark::Counter::kIsIterationInvariantRate |
                                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_MIDIFramingAndLookup);

void BM_FillAndSortCueList(benchmark::State& state)
{
    fw::ListBox* list = WinCueList::instance()->ListBox1;
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        list->DeleteAllRows();
        for (int r = 0; r < rows; ++r) {
            // Numbers out of order, so the sort has work to do.
            list->AddRow(QString::number((r * 7919) % rows + 1));
            const int row = list->LastIndex();
            list->SetCell(row, 1, QStringLiteral("Cue"));
            list->SetCell(row, 2, QStringLiteral("3"));
            for (int c = 4; c < 28; ++c) list->SetCell(row, c, QStringLiteral("50"));
        }
        list->Sort();
        benchmark::DoNotOptimize(list->Cell(0, 0));
    }
}
BENCHMARK(BM_FillAndSortCueList)->Arg(10000)->Unit(benchmark::kMillisecond);

void fillCueList(int rows)
{
    fw::ListBox* list = WinCueList::instance()->ListBox1;
    list->DeleteAllRows();
    for (int r = 0; r < rows; ++r) {
        list->AddRow(QString::number(r + 1));
        const int row = list->LastIndex();
        list->SetCell(row, 1, QStringLiteral("Cue name"));
        list->SetCell(row, 2, QStringLiteral("3"));
        for (int c = 4; c < 28; ++c) list->SetCell(row, c, QString::number((r + c) % 101));
    }
}

QString showPath() { return QDir::temp().filePath(QStringLiteral("tarvelin-bench.shw")); }

void BM_WriteShow(benchmark::State& state)
{
    fillCueList(static_cast<int>(state.range(0)));
    for (auto _ : state) Module1::writeShow(showPath());
}
BENCHMARK(BM_WriteShow)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ReadShow(benchmark::State& state)
{
    fillCueList(static_cast<int>(state.range(0)));
    Module1::writeShow(showPath());
    for (auto _ : state) Module1::readShow(showPath());
    QFile::remove(showPath());
}
BENCHMARK(BM_ReadShow)->Arg(10000)->Unit(benchmark::kMillisecond);

// Peak resident memory of the process since the last reset, in MiB.
double peakResidentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

// Starts counting the peak resident memory afresh from what is resident now.
void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

// A hostile show: one cue line of 1,024 cells, then `state.range(0)` MiB of
// bare line ends, each of which is a cue row of one empty cell. Budget: 8 MiB
// open in at most 10 s and 2 GiB resident, and the console stays usable.
// Reported: the load (s), the peak resident memory during it (MiB), and one
// fader move with its frame plus one Load Next afterwards (ms).
void BM_ReadHostileShow(benchmark::State& state)
{
    const QString path = QDir::temp().filePath(QStringLiteral("tarvelin-bench-hostile.shw"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the show file");
            return;
        }
        QByteArray wide = "<cues>\n";
        for (int c = 0; c < 1024; ++c) wide += "1,";
        wide.chop(1);
        wide += '\n';
        f.write(wide);
        f.write(QByteArray(static_cast<qsizetype>(state.range(0)) << 20, '\n'));
    }
    fw::ListBox* list = WinCueList::instance()->ListBox1;
    WinMain* console = WinMain::instance();
    double peak = 0;
    double usableMs = 0;
    for (auto _ : state) {
        list->DeleteAllRows();
        QCoreApplication::processEvents();
        resetPeakResident();
        Module1::readShow(path);
        QCoreApplication::processEvents();
        state.PauseTiming();
        peak = peakResidentMiB();
        const auto t0 = std::chrono::steady_clock::now();
        console->Slider1[0]->setValue(console->Slider1[0]->value() == 50 ? 40 : 50);
        console->loadNextCue();
        QCoreApplication::processEvents();
        usableMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        state.ResumeTiming();
    }
    state.counters["rows"] = list->ListCount();
    state.counters["peak_resident_MiB"] = peak;
    state.counters["usable_ms"] = usableMs;
    list->DeleteAllRows();
    QFile::remove(path);
}
BENCHMARK(BM_ReadHostileShow)->Arg(2)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A line that takes everything at once.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    termios raw{};
    tcgetattr(master, &raw);
    cfmakeraw(&raw);
    tcsetattr(master, TCSANOW, &raw);
    qputenv("TARVELIN_SERIAL_PORTS", ptsname(master));
    std::atomic<bool> done{false};
    std::thread drain([&] {
        char buf[65536];
        ssize_t n;
        while (!done && (n = read(master, buf, sizeof buf)) > 0)
            framesReceived += std::count(buf, buf + n, '\r');
    });
    // Settings of its own: port 0 (the line above) and no stored show; every
    // message box is answered at once.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    {
        QFile config(home.filePath(QStringLiteral("tarvelin.config")));
        if (config.open(QIODevice::WriteOnly)) config.write("0\n\n\n0 MIDIenabled\n0\n0\n");
    }
    fw::SetDialogAnswerer([](const fw::DialogRequest&) { return fw::DialogAnswer{}; });
    QApplication app(argc, argv);
    fw::SetTickSource([] { return clockNow; });
    Module1::initialise();
    MenuBar1::instance();
    WinMain::instance();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    done = true;
    WinMain::instance()->Serial1->Close();
    close(master);
    drain.join();
    return 0;
}

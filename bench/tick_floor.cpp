// What one playback tick costs this machine at the least: the floor under
// the playback benchmark's CPU per frame.
//
// A tick of the console wakes on a 15 ms timer, writes one output frame to
// the interface's serial line and shows what changed. This program does each
// of those steps and nothing else, in stages, and reports the CPU time of its
// own threads per tick (from /proc, as bench/playback.py counts the console):
//
//   wake                      a plain poll() with a 15 ms timeout
//   wake + frame              and a frame of the console's length written to a
//                             pseudo-terminal that another process reads
//   wake + frame + image      and one image of the size the console sends
//                             per frame put on a window over a bare X
//                             connection, then flushed
//   toolkit: wake + frame     the same with Qt's event loop and a 15 ms
//                             precise QTimer
//   toolkit: + one repaint    and one plain widget of that size repainted
//                             per tick in a window of the console's size
//
//   tarvelin_tick_floor [--ticks N] [--width W] [--height H]
//
// It needs an X display (DISPLAY); bench/playback.py --floor starts a
// private Xvfb and runs it there.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <vector>

namespace {

// A frame as long as the console's for 24 addresses ("W 0 " and 24 levels).
constexpr int kFrameLength = 77;
constexpr int kWarmTicks = 60;

struct Usage {
    double cpuMicros = 0;
    long switches = 0;
};

// CPU time and context switches of all threads of this process so far.
Usage usage()
{
    Usage u;
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return u;
    while (const dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        const std::string task = std::string("/proc/self/task/") + e->d_name;
        if (FILE* f = fopen((task + "/schedstat").c_str(), "r")) {
            unsigned long long ns = 0;
            if (fscanf(f, "%llu", &ns) == 1) u.cpuMicros += ns / 1000.0;
            fclose(f);
        }
        if (FILE* f = fopen((task + "/status").c_str(), "r")) {
            char line[256];
            while (fgets(line, sizeof line, f)) {
                long n = 0;
                if (sscanf(line, "voluntary_ctxt_switches: %ld", &n) == 1 ||
                    sscanf(line, "nonvoluntary_ctxt_switches: %ld", &n) == 1)
                    u.switches += n;
            }
            fclose(f);
        }
    }
    closedir(dir);
    return u;
}

void report(const char* stage, const Usage& from, const Usage& to, int ticks)
{
    std::printf("%-30s %8.1f us/tick %6.2f switches/tick\n", stage, (to.cpuMicros - from.cpuMicros) / ticks,
                double(to.switches - from.switches) / ticks);
    std::fflush(stdout);
}

// A pseudo-terminal whose other end a child process reads and drops, as the
// emulator reads the console's line. Returns the master's descriptor.
int openLine(pid_t* reader)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
    const char* name = ptsname(master);
    if (!name) return -1;
    const int slave = open(name, O_RDWR | O_NOCTTY);
    if (slave < 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(master);
        char buf[4096];
        while (read(slave, buf, sizeof buf) > 0) {
        }
        _exit(0);
    }
    close(slave);
    *reader = pid;
    return master;
}

void writeFrame(int fd, int tick)
{
    char frame[kFrameLength + 1];
    std::memset(frame, 'A' + tick % 16, kFrameLength);
    frame[kFrameLength - 1] = '\r';
    if (write(fd, frame, kFrameLength) != kFrameLength) std::perror("tick_floor: frame write");
}

bool rawStages(int ticks, int line, int width, int height)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "tick_floor: no X display\n");
        return false;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (screen->root_depth != 24) {
        std::fprintf(stderr, "tick_floor: the screen's depth is %d, not 24\n", screen->root_depth);
        return false;
    }
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1000, 700, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(c, window);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, window, 0, nullptr);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // the window is up
    std::vector<uint8_t> image(size_t(width) * height * 4);

    for (int stage = 0; stage < 3; ++stage) {
        Usage from;
        for (int t = 0; t < kWarmTicks + ticks; ++t) {
            if (t == kWarmTicks) from = usage();
            poll(nullptr, 0, 15);
            if (stage >= 1) writeFrame(line, t);
            if (stage >= 2) {
                std::memset(image.data(), t & 0xff, image.size());
                xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, width, height, 10, 10, 0, 24,
                              uint32_t(image.size()), image.data());
                xcb_flush(c);
            }
        }
        static const char* names[] = {"wake", "wake + frame", "wake + frame + image"};
        report(names[stage], from, usage(), ticks);
    }
    xcb_disconnect(c);
    return true;
}

class Box : public QWidget {
public:
    using QWidget::QWidget;
    int shade = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(shade & 0xff, 0, 0));
    }
};

void toolkitStages(char* program, int ticks, int line, int width, int height)
{
    int argc = 1;
    char* argv[] = {program, nullptr};
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1000, 700);
    auto* box = new Box(&window);
    box->setGeometry(10, 10, width, height);
    window.show();

    int stage = 0, tick = 0;
    Usage from;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(15);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (tick == kWarmTicks) from = usage();
        writeFrame(line, tick);
        if (stage == 1) {
            box->shade = tick;
            box->update();
        }
        if (++tick == kWarmTicks + ticks) {
            report(stage == 0 ? "toolkit: wake + frame" : "toolkit: + one repaint", from, usage(), ticks);
            tick = 0;
            if (++stage == 2) app.quit();
        }
    });
    timer.start();
    app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    int ticks = 600, width = 256, height = 20;
    if (argc % 2 == 0) {
        std::fprintf(stderr, "usage: tarvelin_tick_floor [--ticks N] [--width W] [--height H]\n");
        return 2;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        const int v = atoi(argv[i + 1]);
        if (v <= 0) {
            std::fprintf(stderr, "tick_floor: %s needs a number above 0\n", a.c_str());
            return 2;
        }
        if (a == "--ticks") ticks = v;
        else if (a == "--width") width = v;
        else if (a == "--height") height = v;
        else {
            std::fprintf(stderr, "usage: tarvelin_tick_floor [--ticks N] [--width W] [--height H]\n");
            return 2;
        }
    }
    // As the console sends its repaints (see src/app/main.cpp).
    setenv("QT_XCB_NO_MITSHM", "1", 0);
    pid_t reader = 0;
    const int line = openLine(&reader);
    if (line < 0) {
        std::perror("tick_floor: pseudo-terminal");
        return 1;
    }
    std::printf("%d ticks per stage, image %dx%d (%d bytes), frame %d bytes\n", ticks, width, height,
                width * height * 4, kFrameLength);
    const bool ok = rawStages(ticks, line, width, height);
    if (ok) toolkitStages(argv[0], ticks, line, width, height);
    close(line);
    kill(reader, SIGTERM);
    waitpid(reader, nullptr, 0);
    return ok ? 0 : 1;
}

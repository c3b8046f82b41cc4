// tarvelin-emulator: the DMX interface emulator as a program of its own.
// It prints the slave path of its pseudo-terminal (and writes it to the file
// given with --path-file), then prints every command it receives as
// "<baud> <text>", one per line, until SIGINT or SIGTERM.
#include "dmx_emulator.h"

#include <QSaveFile>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int)
{
    g_stop = 1;
}

int Usage(const char* program)
{
    std::fprintf(stderr, "usage: %s [--path-file FILE]\n", program);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QString pathFile;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--path-file") == 0 && i + 1 < argc) {
            pathFile = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strncmp(argv[i], "--path-file=", 12) == 0) {
            pathFile = QString::fromLocal8Bit(argv[i] + 12);
        } else {
            return Usage(argv[0]);
        }
    }

    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    DmxEmulator emulator;
    const QByteArray path = emulator.slavePath().toLocal8Bit();
    if (path.isEmpty()) {
        std::fprintf(stderr, "tarvelin-emulator: cannot create a pseudo-terminal\n");
        return 1;
    }
    if (!pathFile.isEmpty()) {
        // Written whole or not at all, so whoever waits for it never reads
        // half a path.
        QSaveFile file(pathFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(path + '\n') < 0 || !file.commit()) {
            std::fprintf(stderr, "tarvelin-emulator: cannot write %s\n", qPrintable(pathFile));
            return 1;
        }
    }
    std::printf("%s\n", path.constData());
    std::fflush(stdout);

    while (!g_stop) {
        if (!emulator.waitFor(1, 100)) continue;
        for (const DmxEmulator::Command& c : emulator.take(0))
            std::printf("%d %s\n", c.baud, c.text.constData());
        std::fflush(stdout);
    }
    return 0;
}

// A test process that starts a private JACK server, writes "ready", the
// server's process id and its name, and runs until its standard input ends. A test kills
// it to see what a test process that dies leaves behind; without a server
// it writes "no server: " and the reason and ends with status 2.
#include "jack_fixture.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    JackServer server;
    if (!server.ok()) {
        std::printf("no server: %s\n", server.reason().toLocal8Bit().constData());
        return 2;
    }
    std::printf("ready %lld %s\n", static_cast<long long>(server.processId()), server.name().toUtf8().constData());
    std::fflush(stdout);
    char c;
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}

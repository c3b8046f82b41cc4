#pragma once
// A private JACK server for MIDI tests, and a sender client of the test's own
// that plays real MIDI bytes into the console's ports.
//
// JackServer starts `jackd --no-realtime -n NAME -d dummy` under a name of
// its own, points JACK_DEFAULT_SERVER at it (so the console's clients find
// it), waits until a client can connect and stops it again on destruction.
// When jackd is missing or cannot start, ok() is false and reason() says why:
// tests then skip with TV_REQUIRE_JACK, or fail where the JACK tests must run.
//
// The server ends with the test process that started it, also when that is
// killed: it is asked to stop then, and leaves JACK's server registry as at
// a normal stop. A server that was killed itself leaves its registry entry
// (the registry holds eight), its shared memory and its files behind; the
// next server takes back what test servers that no longer run left before
// it starts.
//
// Only one such server runs at a time on the machine: JACK keeps port
// metadata in one database per user (/dev/shm/jack_db-UID) keyed by port
// UUIDs that every server hands out alike, so servers running side by side
// would see and remove each other's properties. A server therefore holds an
// exclusive lock file from before it starts until it has stopped, and tests
// run in parallel take turns.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

class JackServer {
public:
    JackServer();
    ~JackServer();
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    bool ok() const { return ok_; }
    QString reason() const { return reason_; }
    QString name() const { return name_; }
    // The jackd process, while it runs.
    qint64 processId() const { return process_.processId(); }
    // Stops the server now (the destructor does it otherwise).
    void stop();
    // Full names of the server's MIDI ports with the given direction.
    QStringList midiPorts(bool outputs) const;
    // Stops the server as a crash or an operator would, keeping its name and
    // its turn (the lock); restart() then starts it again under that name
    // and waits (bounded) until a client can connect. Clients of the stopped
    // server stay dead: a test makes its senders anew.
    void halt();
    bool restart();

private:
    // Waits (bounded) until a client can connect; false when jackd ended first.
    bool acceptsClients();
    // Asks jackd to stop, and kills it when it has not ended after graceMs.
    void endProcess(int graceMs);
    QProcess process_;
    QString name_;
    QString reason_;
    QString log_;
    int lockFd_ = -1;
    bool ok_ = false;
};

// Whether the JACK tests must run here: TARVELIN_REQUIRE_JACK=1, which
// ./test.sh sets where jackd is installed.
bool jackTestsRequired();

// Turns the test's set-up into a skip when no server could be started, or
// into a failure where the JACK tests must run.
#define TV_REQUIRE_JACK(server) \
    do { \
        if ((server).ok()) break; \
        if (jackTestsRequired()) \
            GTEST_FAIL() << "no private JACK server (the JACK tests must run here): " \
                         << (server).reason().toStdString(); \
        GTEST_SKIP() << "no private JACK server: " << (server).reason().toStdString(); \
    } while (0)

// A JACK client with one MIDI output port "out". Messages queued with send()
// go out in the next process cycles, one JACK MIDI event each.
class JackSender {
public:
    // physical: the port carries JACK's physical flag (a hardware-like source).
    explicit JackSender(const QString& clientName = QStringLiteral("tv_sender"), bool physical = false);
    ~JackSender();
    JackSender(const JackSender&) = delete;
    JackSender& operator=(const JackSender&) = delete;

    bool ok() const { return client_ != nullptr; }
    QString portName() const; // "client:out"
    // Connects "out" to a port, waiting (bounded) until that port exists and
    // then until the connection is live (see waitUntilLive).
    bool connectTo(const QString& fullPortName, int timeoutMs = 3000);
    bool disconnectFrom(const QString& fullPortName);
    // Whether "out" is wired to that port in the graph the server runs now.
    bool isConnectedTo(const QString& fullPortName) const;
    // Waits (bounded) until a message sent next goes through the connection
    // from "out" to the named port, whoever makes that connection (this
    // sender, or the console when it connects its input to a source).
    // jack_connect returns as soon as the server has noted the connection;
    // the server only runs the graph that holds it from a later cycle on, and
    // a message queued before that goes out in a cycle without the
    // connection and is lost. This waits until the server reports the
    // connection in the graph it runs, then until a process cycle of this
    // client has begun and ended after that. The event loop runs meanwhile,
    // so connections the console makes from its event loop can happen.
    // Use it before the first send after every new connection: after a
    // source or the console's client (re)started, after OK in the MIDI
    // dialog, after a reconnection.
    ::testing::AssertionResult waitUntilLive(const QString& fullPortName, int timeoutMs = 5000);
    void send(const QByteArray& event);
    // Makes every process cycle of this client start `ms` milliseconds late,
    // as its thread does on a loaded machine (the test server is not
    // realtime).
    void setProcessDelay(int ms) { processDelayMs_ = ms; }
    // Waits (bounded) until every queued event went out in a cycle.
    bool flush(int timeoutMs = 3000);
    // Sets JACK metadata on the port (key as given) or on the client.
    bool setPortProperty(const QString& key, const QString& value);
    bool setClientProperty(const QString& key, const QString& value);

private:
    static int process(unsigned frames, void* arg);
    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    std::mutex lock_;
    std::deque<QByteArray> pending_;
    std::atomic<unsigned long> cycles_{0}; // process cycles run to their end
    std::atomic<int> processDelayMs_{0};
};

#pragma once
// An emulated DMX interface on a pseudo-terminal. The console opens the
// slave side as its serial port; the emulator reads the master side on its
// own thread, splits the byte stream into commands, records each with the
// line speed in force when it arrived, and applies write commands to a
// 64 KiB memory (page 0 = live output, pages 1..127 = stored presets).
#include <QByteArray>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class DmxEmulator {
public:
    struct Command {
        QByteArray text; // without the terminating CR ("B 3" and "*" have none)
        int baud = 0;    // line speed in force when the command arrived
        bool terminated = false; // ended by a carriage return
    };

    DmxEmulator();
    ~DmxEmulator();

    QString slavePath() const { return slavePath_; }

    // Waits until the console's bytes written so far have been read and
    // split (bounded by timeoutMs), then returns every command received since
    // the last take. Runs the Qt event loop meanwhile, so queued port writes
    // go out, and waits for what a port of the process still holds (a frame
    // waiting for the line). While reading is paused it waits the whole
    // timeout.
    std::vector<Command> take(int timeoutMs = 2000);
    // Waits until at least n commands are waiting to be taken (or timeout);
    // returns whether they arrived. Does not take them.
    bool waitFor(size_t n, int timeoutMs = 3000);
    // Everything received since the last take, without waiting.
    std::vector<Command> peek() const;
    // The raw bytes received since construction.
    QByteArray raw() const;

    // Interface memory (64 KiB), as the write commands left it.
    uint8_t byte(int address) const;
    std::vector<int> livePage(int count) const; // bytes 0..count-1

    // The console's "I" query is answered with this text (default "7730-K\r").
    void setQueryReply(const QByteArray& reply);
    // Send bytes to the console, as a reply.
    void send(const QByteArray& bytes);

    // Stop / resume reading the master side (the link backs up).
    void pauseReading(bool paused);
    // The device vanishes: the master side is closed.
    void closeMaster();
    // The line fails every write with an error that is no hang-up (the
    // pseudo-terminal gets the null line discipline), or works again.
    // Returns false where the kernel does not allow it.
    bool failWrites(bool fail);

private:
    void run();
    void feed(const char* data, size_t n, int baud);
    void apply(const QByteArray& cmd);
    void wake();
    void stopThread();
    bool masterIdle() const;
    static void pumpEvents();

    int master_ = -1;
    QString slavePath_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> paused_{false};
    mutable std::mutex mu_;
    std::condition_variable cv_;
    QByteArray pending_;  // bytes not yet split into a command
    QByteArray raw_;
    std::vector<Command> commands_;
    std::vector<uint8_t> memory_;
    QByteArray queryReply_;
    int wakeFd_[2] = {-1, -1};
    int slave_ = -1;          // our own hold on the slave; sync bytes go in here
    bool busy_ = false;       // the reader has read bytes not yet split (mu_)
    uint64_t syncSent_ = 0;   // sync bytes written (mu_)
    uint64_t syncSeen_ = 0;   // sync bytes the reader has seen (mu_)
};

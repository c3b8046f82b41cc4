#pragma once
// The console built offscreen and wired to an emulated DMX interface, with a
// hand-advanced tick clock and an answerer for every dialog.
#include "dialog_answerer.h"
#include "dmx_emulator.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class WinMain;
class WinCueList;
class QWidget;

// Destroys every window of the console (closing each as the console's
// shut-down does, the console and cue list windows last), so the next use of
// a window's accessor builds it afresh.
void destroyConsoleWindows();
// Closes this process's MIDI clients and puts MIDI's and the CoreMIDI
// binding's variables (its queues included) back to their start values.
void resetMidiState();
// Puts the console's module-wide state (Module1 and the MIDI state) and the
// shared menu items back to their start values.
void resetConsoleState();

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the console (the console window and the windows it opens).
    // SetUp does it unless a test sets startInSetUp = false first in its
    // constructor.
    void startConsole();
    bool startInSetUp = true;
    bool withEmulator = true;

    // The configuration file the console starts with. SetUp writes one that
    // names port 0 and no show, so no show file is read at start-up.
    void writeConfigFile(const QStringList& lines);
    void removeConfigFile();
    QString configPath() const;

    // A program folder of the test's own: a copy of the files shipped beside
    // the program (the default show left out when asked), used as the
    // program's folder from then on, so that a test never writes beside the
    // real program. Call it before the console starts. Returns its path.
    QString useOwnProgramFolder(bool withDefaultShow = true);

    WinMain* win() const;
    WinCueList* cueList() const;

    // The tick clock: advance by n ticks, running the fade timer's handler
    // once per tick while the timer is on.
    void tick(int n = 1);
    int now() const { return clock_; }

    // Commands the emulator received since the last call.
    std::vector<DmxEmulator::Command> sent();
    // Only the live frames among them, as their values.
    std::vector<std::vector<int>> frames();
    static std::vector<int> frameValues(const QByteArray& writeCommand);

    // Operator actions.
    void click(QWidget* w);
    void clickNamed(const char* objectName);
    void typeKeys(QWidget* target, const QString& keys);
    void moveFader(int index, int level); // as a drag would: one change
    // Rows of the cue list: (number, name, time, follow, 24 levels).
    void addCue(const QString& number, const QString& name, const QString& time,
                const QString& follow, const std::vector<int>& levels);
    QStringList row(int r) const;

    std::unique_ptr<DmxEmulator> emu;
    std::unique_ptr<DialogAnswerer> dialogs;
    QTemporaryDir home;

private:
    int clock_ = 1000;
    QString appVersion_; // the application object outlives the case
    QByteArray shippedShow_; // the real program folder's default.shw at SetUp
};

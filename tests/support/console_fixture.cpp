/*
 * Builds the console on an emulated line and a hand-moved clock, and takes it down so that the
 * next test begins from the same state. SetUp puts the surroundings in place first (environment,
 * dialog answers, configuration file, tick source) and opens the windows last. A test then works
 * the widgets, moves clock_ with tick() and reads what reached the emulator through sent() or
 * frames(). TearDown stops the timers, destroys the windows and only then resets the module state
 * and removes the tick source.
 */
#include "console_fixture.h"

#include "app/app.h"
#include "console/menubar.h"
#include "console/win_about.h"
#include "console/win_help.h"
#include "console/win_main.h"
#include "cuelist/win_cuelist.h"
#include "cuelist/win_export.h"
#include "cuelist/win_newcue.h"
#include "model/coremidi_module.h"
#include "midi/midi.h"
#include "midi/win_config_midi.h"
#include "platform/framework/folders.h"
#include "platform/framework/listbox.h"
#include "platform/framework/single_window.h"
#include "platform/framework/ticks.h"
#include "showdata/module1_routines.h"
#include "showdata/win_config.h"
#include "showdata/win_label_fader.h"
#include "showdata/win_patch.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QSlider>
#include <QTest>

QApplication* tvCreateApplication(int& argc, char** argv) { return new App(argc, argv); }

namespace {
// Ends a window: one whose close box destroys it is closed that way; the
// cue list (no close box) and the console window (whose close is the
// shut-down: save prompt, configuration file) are deleted.
template <class W> void endWindow()
{
    // instance() would build a window that is not there, only to destroy it again.
    if (!W::exists()) return;
    if constexpr (W::closeBox == fw::CloseBox::Destroys) W::instance()->close();
    else delete W::instance();
}

template <class... W> void endWindows()
{
    (endWindow<W>(), ...);
    // A closed window may only have its deletion posted, and processEvents() alone need not carry
    // that out. Handling those events here makes the exists() checks below meaningful.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto check = [](bool exists, const char* name) {
        if (exists) ADD_FAILURE() << "window " << name << " outlived the test";
    };
    (check(W::exists(), W::staticMetaObject.className()), ...);
}
} // namespace

void destroyConsoleWindows()
{
    // The windows end in the order written, since the comma fold runs from left to right.
    endWindows<winLabelFader, WinConfigMIDI, winConfig, WinPatch, winExport, WinHelp, WinAbout, winNewCue,
               WinCueList, WinMain>();
}

void resetMidiState()
{
    // First the clients: once they are gone no read callback fills a queue.
    coremidi::CloseAllClients();
    MIDI::resetState();
    CoreMIDImodule_2_1::resetState();
}

void resetConsoleState()
{
    Module1::resetState();
    resetMidiState();
    // The menu items are shared by every window and outlive them.
    for (const char* name : {"FadersLive", "FadersBlind"})
        if (QAction* a = MenuBar1::instance()->item(QString::fromLatin1(name))) a->setChecked(false);
    WinHelp::setHelpFolder(QString());
}

namespace {
const QStringList kShippedFiles = {QStringLiteral("tarvelinHelp.htm"), QStringLiteral("default.shw")};

// A missing file gives a text of its own, so a test that creates an empty default.shw where there
// was none is still noticed.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}
// Asks Qt for the folder, so SetProgramFolder() cannot divert the check in TearDown to a test's
// copy.
QString realShippedShow() { return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("default.shw")); }
} // namespace

void ConsoleTest::SetUp()
{
    shippedShow_ = fileBytes(realShippedShow());
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    if (withEmulator) {
        emu = std::make_unique<DmxEmulator>();
        qputenv("TARVELIN_SERIAL_PORTS", emu->slavePath().toLocal8Bit());
    } else {
        // The environment belongs to the process: without this, the port of an earlier test's
        // emulator would still be named.
        qputenv("TARVELIN_SERIAL_PORTS", "");
    }
    dialogs = std::make_unique<DialogAnswerer>();
    appVersion_ = QCoreApplication::applicationVersion();
    writeConfigFile({"0", "", "", "0 MIDIenabled", "0", "0"});
    // The function holds this fixture, so TearDown has to remove it before the fixture goes.
    fw::SetTickSource([this] { return clock_; });
    Module1::initialise();
    if (startInSetUp) startConsole();
}

void ConsoleTest::startConsole()
{
    MenuBar1::instance();
    WinMain::instance()->show();
    QCoreApplication::processEvents();
}

void ConsoleTest::TearDown()
{
    // Tests may run without a console window, and instance() would create one here.
    if (WinMain::exists()) {
        WinMain::instance()->Timer1->stop();
        WinMain::instance()->TimerMIDI->stop();
    }
    destroyConsoleWindows();
    resetConsoleState();
    QCoreApplication::setApplicationVersion(appVersion_);
    fw::SetTickSource({});
    fw::SetProgramFolder({});
    EXPECT_EQ(fileBytes(realShippedShow()), shippedShow_) << "a test wrote into the program's folder";
}

QString ConsoleTest::useOwnProgramFolder(bool withDefaultShow)
{
    const QString folder = home.filePath(QStringLiteral("program"));
    // The checks here are EXPECT, because ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(QDir().mkpath(folder));
    const QDir real(QCoreApplication::applicationDirPath());
    for (const QString& name : kShippedFiles) {
        if (!withDefaultShow && name == QLatin1String("default.shw")) continue;
        // QFile::copy does not overwrite, so a second call within one test fails here.
        EXPECT_TRUE(QFile::copy(real.filePath(name), QDir(folder).filePath(name))) << name.toStdString();
    }
    fw::SetProgramFolder(folder);
    return folder;
}

QString ConsoleTest::configPath() const { return home.filePath(QStringLiteral("tarvelin.config")); }

// Replaces the whole file and ends each line with a newline: {"0", ""} is written as "0", newline,
// newline.
void ConsoleTest::writeConfigFile(const QStringList& lines)
{
    QFile f(configPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

void ConsoleTest::removeConfigFile() { QFile::remove(configPath()); }

WinMain* ConsoleTest::win() const { return WinMain::instance(); }
WinCueList* ConsoleTest::cueList() const { return WinCueList::instance(); }

// The clock moves before the handler runs, so the first tick from 1000 is handled at 1001. The
// timer is asked again each time because the handler may stop it; the clock still advances by the
// full n.
void ConsoleTest::tick(int n)
{
    for (int k = 0; k < n; ++k) {
        ++clock_;
        if (win()->Timer1->isActive()) win()->Timer1_Action();
    }
}

std::vector<DmxEmulator::Command> ConsoleTest::sent() { return emu ? emu->take() : std::vector<DmxEmulator::Command>{}; }

// "W 0 0 7F FF " gives {0, 127, 255}. A part that is not hexadecimal fails the test but still adds
// a 0, so later values keep their places.
std::vector<int> ConsoleTest::frameValues(const QByteArray& cmd)
{
    std::vector<int> out;
    const QList<QByteArray> parts = cmd.split(' ');
    // "W", "0", values..., "" (the blank after the last value)
    for (qsizetype i = 2; i < parts.size(); ++i) {
        if (parts[i].isEmpty()) continue;
        bool ok = false;
        out.push_back(parts[i].toInt(&ok, 16));
        EXPECT_TRUE(ok) << "not a hex value: " << parts[i].constData();
    }
    return out;
}

// Takes the commands through sent(), so those that are not live frames are dropped and a later
// sent() will not return them.
std::vector<std::vector<int>> ConsoleTest::frames()
{
    std::vector<std::vector<int>> out;
    for (const auto& c : sent())
        if (c.text.startsWith("W 0 ")) out.push_back(frameValues(c.text));
    return out;
}

void ConsoleTest::click(QWidget* w)
{
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton);
}

// The console window is searched first and wins if both have the name. An unknown name ends as a
// null widget, which click() reports.
void ConsoleTest::clickNamed(const char* name)
{
    auto* w = win()->findChild<QWidget*>(QString::fromLatin1(name));
    if (!w) w = cueList()->findChild<QWidget*>(QString::fromLatin1(name));
    click(w);
}

void ConsoleTest::typeKeys(QWidget* target, const QString& keys)
{
    for (QChar c : keys) {
        if (c == QChar(13)) QTest::keyClick(target, Qt::Key_Return);
        else QTest::keyClicks(target, QString(c));
    }
}

void ConsoleTest::moveFader(int index, int level)
{
    QSlider* s = win()->Slider1[index];
    // The operator drags the fader: the slider moves as the mouse does.
    s->setSliderDown(true);
    // The slider's scale runs opposite to the level: level 100 is position 0, level 30 is position
    // 70.
    s->setSliderPosition(100 - level);
    s->setSliderDown(false);
}

// Writes straight into the list, without the new cue window. Levels fill columns 4 to 27: {50, 80}
// puts 50 in column 4, 80 in column 5 and 0 in the rest, and levels past the 24th are ignored.
void ConsoleTest::addCue(const QString& number, const QString& name, const QString& time,
                         const QString& follow, const std::vector<int>& levels)
{
    fw::ListBox* list = cueList()->ListBox1;
    list->AddRow(number);
    const int r = list->LastIndex();
    list->SetCell(r, 1, name);
    list->SetCell(r, 2, time);
    list->SetCell(r, 3, follow);
    for (int i = 0; i < 24; ++i)
        list->SetCell(r, 4 + i, QString::number(i < static_cast<int>(levels.size()) ? levels[i] : 0));
}

QStringList ConsoleTest::row(int r) const
{
    QStringList out;
    fw::ListBox* list = cueList()->ListBox1;
    for (int c = 0; c < list->ColumnCount(); ++c) out << list->Cell(r, c);
    return out;
}

// The configuration file: what writeConfig puts on disk, what readConfig
// takes from it (line ends, numbers, the MIDI map), the first run and writes
// that cannot be completed.
#include "console_fixture.h"

#include "midi/midi.h"
#include "showdata/module1_routines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtGlobal>

#include <csignal>
#include <sys/resource.h>

#include <string>
#include <vector>

namespace {

// Every warning the console writes while a test runs.
QStringList gWarnings;
// Once installed, this takes the place of Qt's own handler, so messages of other types are dropped
// here and do not reach the usual output.
void recordWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg) gWarnings << text;
}

// Runs the configuration routines on the global settings they read and fill. SetUp puts those
// globals at known values and TearDown gives the message handler back, so a test depends on
// nothing an earlier one left behind.
class Config : public ConsoleTest {
protected:
    // GoogleTest constructs the fixture before it calls SetUp, so both flags already hold when
    // ConsoleTest::SetUp runs.
    Config()
    {
        startInSetUp = false; // the routines alone, without the console
        withEmulator = false;
    }
    void SetUp() override
    {
        ConsoleTest::SetUp();
        removeConfigFile(); // each test writes the file it needs
        // The list is global and outlives a test; without this, warnings recorded by the previous
        // test would spoil the exact counts checked later.
        gWarnings.clear();
        previousHandler_ = qInstallMessageHandler(recordWarning);
        // Port 0 is deliberately not -1, so that a read which finds no file visibly changes it.
        // The show path and name are the values that must still stand after such a read.
        Module1::currentPortNumber = 0;
        Module1::currentShowPath = QStringLiteral("/opt/tarvelin/default.shw");
        Module1::currentShowFilename = QStringLiteral("default.shw");
        Module1::MIDIenabled = false;
        Module1::MIDIdict.clear();
        MIDI::MIDIoutput = 0;
        MIDI::MIDIinput = 0;
    }
    void TearDown() override
    {
        // The handler is put back first, so anything logged during the base class's clean-up no
        // longer lands in gWarnings.
        qInstallMessageHandler(previousHandler_);
        ConsoleTest::TearDown();
    }

    QString prefs() const { return home.path(); }

    // The file is opened without the Text flag, so CR, LF and stray bytes reach the disk exactly
    // as given. Opening for writing also empties the file, so a shorter case keeps no tail of a
    // longer one. The destructor of QFile flushes and closes it before the caller goes on to read.
    void writeFile(const QByteArray& bytes) const
    {
        QDir().mkpath(prefs());
        QFile f(configPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened gives the same empty array as an empty file; the callers
    // compare with content that is never empty, so either one fails the test.
    QByteArray fileBytes() const
    {
        QFile f(configPath());
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll();
    }

private:
    QtMessageHandler previousHandler_ = nullptr;
};

TEST_F(Config, EveryLineSurvivesAWriteAndARead)
{
    // The preferences folder does not exist yet: the write makes it.
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/new/prefs")).toLocal8Bit());
    // The note sign lies outside Latin-1, so the path survives only if both directions use a
    // Unicode encoding.
    const QString path = QStringLiteral("/home/zoë/Shows/Ünterwegs ♫ 2.shw");
    Module1::currentPortNumber = 2;
    Module1::currentShowPath = path;
    Module1::currentShowFilename = QStringLiteral("Ünterwegs ♫ 2.shw");
    Module1::MIDIenabled = true;
    MIDI::MIDIoutput = 123456789;
    // This is the largest 32-bit signed integer, the upper edge of what the reader returns without
    // clamping.
    MIDI::MIDIinput = 2147483647;
    Module1::MIDIdict.insert(QStringLiteral("90 3C"), QStringLiteral("3"));
    Module1::MIDIdict.insert(QStringLiteral("B0 07"), 12); // an action number held as a number
    Module1::writeConfig();

    QFile f(home.path() + QStringLiteral("/new/prefs/tarvelin.config"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "no file in the new preferences folder";
    const QByteArray bytes = f.readAll();
    EXPECT_FALSE(bytes.contains('\r'));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    // This must hold before chopped(1) below: it removes the last character whatever it is. With
    // the final line end gone, split gives 8 pieces, six settings and two map entries, and no
    // empty ninth.
    ASSERT_TRUE(bytes.endsWith('\n'));
    const QStringList lines = QString::fromUtf8(bytes).chopped(1).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 8) << bytes.toStdString();
    EXPECT_EQ(lines.mid(0, 6), (QStringList{QStringLiteral("2"), path, QStringLiteral("Ünterwegs ♫ 2.shw"),
                                            QStringLiteral("1 MIDIenabled"), QStringLiteral("123456789"),
                                            QStringLiteral("2147483647")}));
    // The map lines come in the dictionary's order, which is not fixed.
    const QSet<QString> mapLines(lines.begin() + 6, lines.end());
    // A map line holds the value first and the key second: key "90 3C" with value "3" becomes
    // "3,90 3C".
    EXPECT_EQ(mapLines, (QSet<QString>{QStringLiteral("3,90 3C"), QStringLiteral("12,B0 07")}));

    // Each setting is moved away from what was written, so a line that readConfig failed to apply
    // would show up below.
    Module1::currentPortNumber = 7;
    Module1::currentShowPath.clear();
    Module1::currentShowFilename.clear();
    Module1::MIDIenabled = false;
    MIDI::MIDIoutput = MIDI::MIDIinput = 0;
    Module1::MIDIdict.clear();
    Module1::readConfig();

    EXPECT_EQ(Module1::currentPortNumber, 2);
    EXPECT_EQ(Module1::currentShowPath, path);
    EXPECT_EQ(Module1::currentShowFilename, QStringLiteral("Ünterwegs ♫ 2.shw"));
    EXPECT_TRUE(Module1::MIDIenabled);
    EXPECT_EQ(MIDI::MIDIoutput, 123456789);
    EXPECT_EQ(MIDI::MIDIinput, 2147483647);
    ASSERT_EQ(Module1::MIDIdict.size(), 2);
    EXPECT_EQ(Module1::MIDIdict.value(QStringLiteral("90 3C")).toString(), QStringLiteral("3"));
    // The value went in as the number 12 and comes back as text, since the file stores only
    // characters.
    EXPECT_EQ(Module1::MIDIdict.value(QStringLiteral("B0 07")).toString(), QStringLiteral("12"));
    EXPECT_TRUE(gWarnings.isEmpty()) << gWarnings.join(u'\n').toStdString();
}

TEST_F(Config, AnEmptyMapGivesExactlySixLines)
{
    Module1::currentPortNumber = -1;
    Module1::currentShowPath.clear();
    Module1::currentShowFilename.clear();
    Module1::writeConfig();
    EXPECT_EQ(fileBytes(), QByteArray("-1\n\n\n0 MIDIenabled\n0\n0\n"));

    // Written again from the current values, the whole file is replaced.
    Module1::currentPortNumber = 1;
    Module1::writeConfig();
    // The new content is one byte shorter than the old ("1" against "-1"), so writing over the old
    // bytes without truncating would leave an extra line end.
    EXPECT_EQ(fileBytes(), QByteArray("1\n\n\n0 MIDIenabled\n0\n0\n"));
}

// A missing file differs from an empty one: here the port becomes -1 and all else stays, including
// the map entry inserted beforehand, while an empty file gives port 0 and an empty path and name.
TEST_F(Config, FirstRunWithoutAFileOnlyForgetsThePort)
{
    Module1::MIDIdict.insert(QStringLiteral("90 3C"), QStringLiteral("3"));
    Module1::readConfig();
    EXPECT_EQ(Module1::currentPortNumber, -1);
    EXPECT_EQ(Module1::currentShowPath, QStringLiteral("/opt/tarvelin/default.shw"));
    EXPECT_EQ(Module1::currentShowFilename, QStringLiteral("default.shw"));
    EXPECT_FALSE(Module1::MIDIenabled);
    EXPECT_EQ(MIDI::MIDIoutput, 0);
    EXPECT_EQ(MIDI::MIDIinput, 0);
    EXPECT_EQ(Module1::MIDIdict.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(configPath())); // reading creates nothing
}

// One file content and the settings expected from it. The path and name are UTF-8 whatever
// encoding the bytes use, because the test decodes them with fromUtf8.
struct SettingsCase {
    const char* what;
    QByteArray bytes;
    int port;
    const char* path;
    const char* name;
    bool midi;
    int out;
    int in;
};

TEST_F(Config, LinesOneToSixAreReadByPosition)
{
    const std::vector<SettingsCase> cases = {
        {"LF", "3\n/s/a.shw\na.shw\n1 MIDIenabled\n44\n55\n", 3, "/s/a.shw", "a.shw", true, 44, 55},
        {"CR", "3\r/s/a.shw\ra.shw\r1 MIDIenabled\r44\r55\r", 3, "/s/a.shw", "a.shw", true, 44, 55},
        {"CR LF", "3\r\n/s/a.shw\r\na.shw\r\n1 MIDIenabled\r\n44\r\n55\r\n", 3, "/s/a.shw", "a.shw", true, 44, 55},
        {"no final line end", "3\n/s/a.shw\na.shw\n0 MIDIenabled\n44\n55", 3, "/s/a.shw", "a.shw", false, 44, 55},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF" "4\n/s/b.shw\nb.shw\n0\n0\n0\n", 4, "/s/b.shw", "b.shw", false, 0, 0},
        // A file that is not UTF-8 is taken as Mac Roman (0x8E is e-acute there).
        {"Mac Roman", "0\n/s/caf\x8E.shw\ncaf\x8E.shw\n0\n0\n0\n", 0, "/s/café.shw", "café.shw", false, 0, 0},
        // Short files: missing lines read as empty text.
        {"empty file", "", 0, "", "", false, 0, 0},
        {"port only", "5\n", 5, "", "", false, 0, 0},
        {"ends after line 4", "1\n/p\nn\n1 MIDIenabled\n", 1, "/p", "n", true, 0, 0},
        {"empty path and name", "2\n\n\n0 MIDIenabled\n0\n0\n", 2, "", "", false, 0, 0},
        // Numbers: the number a line begins with, made whole toward zero.
        {"fractions and trailing text", "2.9 ports\n\n\n0\n7.99x\n-3.5\n", 2, "", "", false, 7, -3},
        {"no number", "abc\n\n\n0\n\n.\n", 0, "", "", false, 0, 0},
        {"blank before the number", " 3\n\n\n0\n+12\n-0\n", 0, "", "", false, 12, 0},
        {"negative port", "-1\n\n\n0\n0\n0\n", -1, "", "", false, 0, 0},
        {"beyond the integer range", "99999999999\n\n\n0\n-99999999999\n0\n", 2147483647, "", "", false,
         -2147483647 - 1, 0},
        // Line 4: only its first character counts.
        {"line 4 is 1", "0\n\n\n1\n0\n0\n", 0, "", "", true, 0, 0},
        {"line 4 begins with 1", "0\n\n\n10 anything\n0\n0\n", 0, "", "", true, 0, 0},
        {"line 4 begins with a blank", "0\n\n\n 1 MIDIenabled\n0\n0\n", 0, "", "", false, 0, 0},
        {"line 4 says true", "0\n\n\ntrue\n0\n0\n", 0, "", "", false, 0, 0},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag starts as the opposite of the expected result and the device numbers at 999,
        // which no case expects, so a setting left untouched cannot pass by chance.
        Module1::MIDIenabled = !c.midi;
        MIDI::MIDIoutput = MIDI::MIDIinput = 999;
        writeFile(c.bytes);
        Module1::readConfig();
        EXPECT_EQ(Module1::currentPortNumber, c.port);
        EXPECT_EQ(Module1::currentShowPath, QString::fromUtf8(c.path));
        EXPECT_EQ(Module1::currentShowFilename, QString::fromUtf8(c.name));
        EXPECT_EQ(Module1::MIDIenabled, c.midi);
        EXPECT_EQ(MIDI::MIDIoutput, c.out);
        EXPECT_EQ(MIDI::MIDIinput, c.in);
        EXPECT_TRUE(Module1::MIDIdict.isEmpty());
    }
}

TEST_F(Config, MapLinesFillTheDictionary)
{
    const QByteArray head = "0\n/s\ns\n1 MIDIenabled\n1\n2\n";
    struct MapCase {
        const char* what;
        QByteArray lines;
        std::vector<std::pair<const char*, const char*>> dict; // key, value
    };
    // The lines are value then key, the expected pairs key then value. Blanks are not trimmed: "
    // 7" is refused as a value, yet "7 " is accepted and stored with its blank. A refused line
    // does not touch the dictionary, so "3.5,90 3C" leaves the 3 stored earlier for that key.
    const std::vector<MapCase> cases = {
        {"one line", "3,90 3C\n", {{"90 3C", "3"}}},
        {"in any order", "12,B0 07\n3,90 3C\n", {{"90 3C", "3"}, {"B0 07", "12"}}},
        {"extra commas: the first two pieces", "3,90 3C,extra,more\n", {{"90 3C", "3"}}},
        {"no comma: skipped", "3 90 3C\n4,80 3C\n", {{"80 3C", "4"}}},
        {"blank lines: skipped", "\n4,80 3C\n\n\n", {{"80 3C", "4"}}},
        {"the later line wins", "3,90 3C\n4,90 3C\n", {{"90 3C", "4"}}},
        {"empty value: skipped", ",90 3C\n4,80 3C\n", {{"80 3C", "4"}}},
        {"a value that is no action: skipped", "-0.5,90 3C\n58,90 3D\nGo,90 3E\n 7,90 3F\n4,80 3C\n",
         {{"80 3C", "4"}}},
        {"a skipped line leaves the earlier one", "3,90 3C\n3.5,90 3C\n", {{"90 3C", "3"}}},
        {"text kept as it is", "7 , 90 3C \n", {{" 90 3C ", "7 "}}},
        {"CR line ends", "3,90 3C\r4,80 3C\r", {{"90 3C", "3"}, {"80 3C", "4"}}},
        {"last line without line end", "3,90 3C\n4,80 3C", {{"90 3C", "3"}, {"80 3C", "4"}}},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, entries from the previous case could satisfy or break the size check.
        Module1::MIDIdict.clear();
        writeFile(head + c.lines);
        Module1::readConfig();
        EXPECT_EQ(Module1::currentPortNumber, 0);
        EXPECT_EQ(MIDI::MIDIinput, 2); // line 6 is a setting, never a map line
        // The equal size rules out extra entries, and the loop then finds every expected key;
        // together they show that the two sets match.
        ASSERT_EQ(Module1::MIDIdict.size(), qsizetype(c.dict.size()));
        for (const auto& [key, value] : c.dict) {
            ASSERT_TRUE(Module1::MIDIdict.contains(QString::fromUtf8(key))) << key;
            const QVariant v = Module1::MIDIdict.value(QString::fromUtf8(key));
            // The type is checked separately because toString would also turn a stored number into
            // the expected text.
            EXPECT_EQ(v.typeId(), QMetaType::QString) << key;
            EXPECT_EQ(v.toString(), QString::fromUtf8(value)) << key;
        }
    }
}

// Makes a write fail partway through and checks that the previous file keeps every byte, that
// nothing else remains in the folder and that a later write succeeds.
TEST_F(Config, AWriteCutShortLeavesTheOldFileWhole)
{
    Module1::currentPortNumber = 1;
    Module1::writeConfig();
    const QByteArray old = fileBytes();
    ASSERT_EQ(old, QByteArray("1\n/opt/tarvelin/default.shw\ndefault.shw\n0 MIDIenabled\n0\n0\n"));

    // A large map, and room on disk for only 4 KiB per file (the limit holds
    // for root as well): the new file cannot be written completely.
    Module1::currentPortNumber = 2;
    // Keys are padded to four digits, so 7 gives the line "7,K0007". At 8 to 11 bytes a line, the
    // 2000 entries take about 20 KB, well over the limit set below.
    for (int i = 0; i < 2000; ++i)
        Module1::MIDIdict.insert(QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0')), QString::number(i));
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write passes the size limit. Ignored, it lets
    // the write fail with an error that writeConfig can handle.
    auto* previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered; the hard limit stays, so the process may raise the soft one
    // again afterwards.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // No assertion stands between setting the limit and restoring it, because an early return
    // would leave the limit on for the tests that follow.
    Module1::writeConfig();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The signal's old handling returns only after the limit is lifted, so no write in between can
    // end the process.
    std::signal(SIGXFSZ, previousSignal);

    EXPECT_EQ(fileBytes(), old);
    // Hidden files are listed too, so a temporary file whose name begins with a dot would also be
    // found.
    EXPECT_EQ(QDir(prefs()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("tarvelin.config")})
        << "the unfinished new file was left behind";
    ASSERT_EQ(gWarnings.size(), 1);
    EXPECT_TRUE(gWarnings[0].contains(configPath())) << gWarnings[0].toStdString();

    // The settings stay in memory; the next write that can go through stores them.
    Module1::writeConfig();
    EXPECT_TRUE(fileBytes().startsWith("2\n"));
    // Six settings lines and one line for each of the 2000 map entries, 2006 in all.
    EXPECT_EQ(fileBytes().count('\n'), 6 + 2000);
}

TEST_F(Config, AnUnwritablePlaceIsReportedAsAWarningOnly)
{
    // The file's name is taken by a folder.
    ASSERT_TRUE(QDir().mkpath(configPath() + QStringLiteral("/inside")));
    // The return value tells the caller of the failure; the warning is checked as well, and must
    // be the only one.
    EXPECT_FALSE(Module1::writeConfig());
    EXPECT_TRUE(QFileInfo(configPath()).isDir());
    // The inner folder shows that the write did not clear away what stood in its place.
    EXPECT_TRUE(QFileInfo::exists(configPath() + QStringLiteral("/inside")));
    ASSERT_EQ(gWarnings.size(), 1);
    EXPECT_TRUE(gWarnings[0].startsWith(QStringLiteral("Cannot write configuration file"))) << gWarnings[0].toStdString();
    // Reading it is treated as a first run: the port is chosen again.
    Module1::readConfig();
    EXPECT_EQ(Module1::currentPortNumber, -1);
    EXPECT_EQ(Module1::currentShowPath, QStringLiteral("/opt/tarvelin/default.shw"));

    // The preferences folder cannot be made: a file stands where a folder should.
    gWarnings.clear();
    QFile blocker(home.path() + QStringLiteral("/plain"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/plain/prefs")).toLocal8Bit());
    EXPECT_FALSE(Module1::writeConfig());
    // The blocking file must still be there and empty: a failed attempt to make the folder may not
    // replace or fill it.
    EXPECT_EQ(QFileInfo(home.path() + QStringLiteral("/plain")).size(), 0);
    EXPECT_EQ(gWarnings.size(), 1);
}

} // namespace

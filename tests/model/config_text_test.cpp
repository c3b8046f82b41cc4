// The configuration file format on its own: bytes to settings and settings
// to bytes, with no window and no application object.
#include "model/config_text.h"

#include <gtest/gtest.h>

#include <ostream>

namespace showdata {
// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the namespace
// of ConfigData; elsewhere a failed comparison would not print the settings as file text.
void PrintTo(const ConfigData& c, std::ostream* os) { *os << "\n" << configText(c).toStdString(); }
} // namespace showdata

namespace {

using showdata::ConfigData;
using showdata::MapLine;

ConfigData config(int port, const char* path, const char* name, bool midi, int out, int in, QList<MapLine> map = {})
{
    return ConfigData{port, QString::fromUtf8(path), QString::fromUtf8(name), midi, out, in, map};
}

// Numbers are read from the start of their line: "12.9abc" gives 12, "-" gives 0, and 2147483648
// is held at 2147483647. A leading blank spoils them, so " 1 MIDIenabled" leaves MIDI off. Lines
// the file lacks give 0, false or empty text.
TEST(ConfigText, ReadsEachLineByItsPosition)
{
    const struct {
        const char* what;
        // A literal with a byte-order mark before a digit is split in two, because a hex escape
        // takes in every hex digit that follows: "\xBF4" would be one oversized escape.
        QByteArray bytes;
        ConfigData expected;
    } cases[] = {
        {"every line", "2\n/s/a.shw\na.shw\n1 MIDIenabled\n7\n8\n3,90 3C\n", config(2, "/s/a.shw", "a.shw", true, 7, 8, {{"3", "90 3C"}})},
        {"an empty file", "", config(0, "", "", false, 0, 0)},
        {"a short file", "-1\n/s/b.shw\n", config(-1, "/s/b.shw", "", false, 0, 0)},
        {"numbers as the line begins with them", "3x\n\n\n1\n12.9abc\n-\n", config(3, "", "", true, 12, 0)},
        {"a blank before a number gives 0", " 5\n\n\n 1 MIDIenabled\n+4\n2147483648\n",
         config(0, "", "", false, 4, 2147483647)},
        {"CR line ends", "1\r/p\rp\r0 MIDIenabled\r0\r0\r", config(1, "/p", "p", false, 0, 0)},
        {"CR LF line ends", "1\r\n/p\r\np\r\n0\r\n0\r\n0\r\n", config(1, "/p", "p", false, 0, 0)},
        {"several byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF" "4\n/p\n", config(4, "/p", "", false, 0, 0)},
        {"byte-order marks on a Mac Roman file", "\xEF\xBB\xBF\xEF\xBB\xBF" "4\n/Caf\x8E\n",
         config(4, "/Café", "", false, 0, 0)},
        {"UTF-8 path", "0\n/home/zo\xC3\xAB/\xE2\x99\xAB.shw\n", config(0, "/home/zoë/♫.shw", "", false, 0, 0)},
        {"Mac Roman path", "0\n/Caf\x8E.shw\n", config(0, "/Café.shw", "", false, 0, 0)},
        {"map lines: the first two pieces; none without a comma or an action; order and repeats kept",
         "0\n\n\n0\n0\n0\n3,90 3C,x\nno comma\n\n,\n4,90 3c\n4,90 3c\n Go , b0 1 \n",
         config(0, "", "", false, 0, 0, {{"3", "90 3C"}, {"4", "90 3c"}, {"4", "90 3c"}})},
        {"map lines: only whole action numbers 0..57, nothing truncated",
         "0\n\n\n0\n0\n0\n-0.5,90 3C\n0.5,90 3D\n57,B0 01\n58,B0 02\n-1,B0 03\n2.5,B0 04\n+4,B0 05\n"
         "7.0,B0 06\n 7,B0 07\n.5,B0 08\n2147483648,B0 09\n0,90 3E\n",
         config(0, "", "", false, 0, 0, {{"57", "B0 01"}, {"+4", "B0 05"}, {"7.0", "B0 06"}, {"0", "90 3E"}})},
        {"line 6 is never a map line", "0\n\n\n0\n0\n5,90 3C\n", config(0, "", "", false, 0, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(showdata::parseConfig(c.bytes), c.expected);
    }
}

TEST(ConfigText, WritesSixLinesAndTheMapAndReadsThemBack)
{
    const ConfigData empty = config(-1, "", "", false, 0, 0);
    // Empty path and name still take up their lines; without them the MIDI line would move up into
    // the place of the path.
    EXPECT_EQ(showdata::configBytes(empty), QByteArray("-1\n\n\n0 MIDIenabled\n0\n0\n"));

    const ConfigData full = config(2, "/home/zoë/Ünterwegs ♫.shw", "Ünterwegs ♫.shw", true, 123456789, 2147483647,
                                   {{"3", "90 3c"}, {"12", "B0 07"}});
    const QByteArray bytes = showdata::configBytes(full);
    // The note sign is not in Mac Roman, so these settings can only come back whole from UTF-8.
    EXPECT_EQ(QString::fromUtf8(bytes), QStringLiteral("2\n/home/zoë/Ünterwegs ♫.shw\nÜnterwegs ♫.shw\n1 MIDIenabled\n"
                                                       "123456789\n2147483647\n3,90 3c\n12,B0 07\n"));
    EXPECT_EQ(showdata::parseConfig(bytes), full);
    EXPECT_EQ(showdata::parseConfig(showdata::configBytes(empty)), empty);
}

TEST(ConfigText, AShowPathWithALineBreakIsNotStored)
{
    for (const char* path : {"/s/a\nb.shw", "/s/a\rb.shw", "/s/\r\n/b.shw"}) {
        SCOPED_TRACE(path);
        // Fields are found by line number. Written as it stands, "/s/a\nb.shw" would push
        // everything after it down one line: the MIDI flag would be read from "b.shw", the output
        // from "1 MIDIenabled" (giving 1) and the input from 4 instead of 5.
        const ConfigData c = config(3, path, "b.shw", true, 4, 5, {{"0", "90 3C"}});
        EXPECT_FALSE(showdata::showPathStorable(c));
        // Every other line keeps its place; the file names no show.
        EXPECT_EQ(showdata::parseConfig(showdata::configBytes(c)),
                  config(3, "", "", true, 4, 5, {{"0", "90 3C"}}));
    }
    // A break in the name alone is refused as well, since the name has a line of its own; blanks
    // and tabs do no harm.
    EXPECT_FALSE(showdata::showPathStorable(config(0, "/s/ab.shw", "a\nb.shw", false, 0, 0)));
    EXPECT_TRUE(showdata::showPathStorable(config(0, "/s/a b\t.shw", "a b\t.shw", false, 0, 0)));
}

} // namespace

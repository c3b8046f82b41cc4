// The show file format on its own: bytes to show and show to bytes, with no
// window and no application object.
#include "model/show_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace showdata {
// A show prints as the file that would be written for it.
void PrintTo(const ShowData& show, std::ostream* os)
{
    *os << "labels " << (show.hasLabels ? "yes" : "no") << ", patch " << (show.hasPatch ? "yes" : "no")
        << ", top " << show.topAddress << ":\n"
        << showText(show).toStdString();
}
} // namespace showdata

namespace {

using showdata::PatchRow;
using showdata::ShowData;

// Each literal is one cell, whatever it contains: commas are not split here, which lets the writer
// tests put a comma inside a cell.
QStringList cells(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* c : list) out << QString::fromUtf8(c);
    return out;
}

QString repeated(const char* piece, int n)
{
    QString out;
    for (int i = 0; i < n; ++i) out += QString::fromUtf8(piece);
    return out;
}

// The show the writer makes for two cues of 2 channels, two labels, 2 faders.
const QByteArray kSmallShow = "<show>\n<faderLabels>\nFront,Back,\n</faderLabels>\n<cues>\n"
                              "1,Blackout,0,,0,0,\n2.5,Wash,3,4,100,50,\n</cues>\n"
                              "<patch>\n1:1\n2:2,27\n</patch>\n</show>\n";

// Built by hand, not parsed, so that it can check the reader and feed the writer independently.
// The last cell of each row is empty because the lines of kSmallShow end in a comma: "Front,Back,"
// has three fields. The top address is the highest in the patch, 27 from "2,27".
ShowData smallShow()
{
    ShowData s;
    s.hasLabels = true;
    s.faderLabels = cells({"Front", "Back", ""});
    s.cues = {cells({"1", "Blackout", "0", "", "0", "0", ""}), cells({"2.5", "Wash", "3", "4", "100", "50", ""})};
    s.hasPatch = true;
    s.patch = {PatchRow{1, "1"}, PatchRow{2, "2,27"}};
    s.topAddress = 27;
    return s;
}

TEST(ShowText, ReadsEveryPartOfAShowWhateverItsLineEndsAndMarks)
{
    QByteArray crlf = kSmallShow;
    crlf.replace("\n", "\r\n");
    QByteArray cr = kSmallShow;
    cr.replace("\n", "\r");
    // Here a lone CR ends the labels section, CR LF follows the opening cues tag and LF ends the
    // other lines, so a reader that settles on one line end for the whole file would fail.
    QByteArray mixed = kSmallShow;
    mixed.replace("</faderLabels>\n", "</faderLabels>\r").replace("<cues>\n", "<cues>\r\n");
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"LF", kSmallShow},
        {"CR LF", crlf},
        {"CR", cr},
        {"mixed", mixed},
        {"no final line end", kSmallShow.chopped(1)},
        {"one byte-order mark", "\xEF\xBB\xBF" + kSmallShow},
        {"three byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF" + kSmallShow},
        {"marks on a CR LF file", "\xEF\xBB\xBF\xEF\xBB\xBF" + crlf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(showdata::parseShow(c.bytes), smallShow());
    }
    // Only leading marks are dropped: one inside the text is a character.
    const ShowData inner = showdata::parseShow("<cues>\n1,\xEF\xBB\xBFX\n</cues>\n");
    // Has to be an ASSERT: the next line indexes the first row, which must exist.
    ASSERT_EQ(inner.cues.size(), 1);
    EXPECT_EQ(inner.cues[0][1], QStringLiteral("\uFEFFX"));
}

TEST(ShowText, TagsLabelsAndCueLines)
{
    // Cue lines count from the start of the file until the closing cues tag, which is why an empty
    // file, read as one empty line, gives a row with one empty cell. A tag must fill its whole
    // line, and its letter case does not matter. The line after the labels tag is taken as labels
    // unseen, even if it looks like a tag.
    const struct {
        const char* what;
        QByteArray bytes;
        bool hasLabels;
        QStringList labels;
        QList<QStringList> cues;
    } cases[] = {
        {"an empty file is one empty cue row", "", false, {}, {cells({""})}},
        {"tags in any letter case", "<SHOW>\n<FaderLabels>\nA,B;C\n</FADERLABELS>\n<Cues>\n1,x\n</CUES>\n</Show>\n",
         true, cells({"A", "B;C"}), {cells({"1", "x"})}},
        {"a blank around a tag makes a cue line", "<cues>\n <cues>\n</cues> \n</cues>\n", false, {},
         {cells({" <cues>"}), cells({"</cues> "})}},
        {"cue lines before <cues>; none after </cues>", "9,Early\n<cues>\n3,Third\n</cues>\n5,After\n<show>\n", false,
         {}, {cells({"9", "Early"}), cells({"3", "Third"})}},
        {"<faderLabels> as the last line reads an empty labels line", "<cues>\n1,\n</cues>\n<faderLabels>\n", true,
         cells({""}), {cells({"1", ""})}},
        {"... also without a line end", "<faderLabels>", true, cells({""}), {}},
        {"the labels line is any line, a tag too", "<faderLabels>\n</show>\n", true, cells({"</show>"}), {}},
        {"a later labels section overlays the fields it has",
         "<faderLabels>\nA,B,C\n</faderLabels>\n<faderLabels>\nX\n</faderLabels>\n", true, cells({"X", "B", "C"}), {}},
        {"Mac Roman bytes", "<cues>\n1,Caf\x8E \xA5\n</cues>\n", false, {}, {cells({"1", "Café •"})}},
        {"UTF-8 bytes", "<cues>\n1,Caf\xC3\xA9 \xE2\x98\x80\n</cues>\n", false, {}, {cells({"1", "Café ☀"})}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ShowData s = showdata::parseShow(c.bytes);
        EXPECT_EQ(s.hasLabels, c.hasLabels);
        EXPECT_EQ(s.faderLabels, c.labels);
        EXPECT_EQ(s.cues, c.cues);
        // No input in the table has a patch tag, so a patch reported here would come from some
        // other line.
        EXPECT_FALSE(s.hasPatch);
    }
}

TEST(ShowText, OneLineMakesAtMost1024CellsAndALabelsLine25Fields)
{
    // The line has 2,000,001 fields, the last one empty. Those past the limit are dropped: they
    // neither start a second row nor end up as one long text in the last cell, which is why the
    // last cell must be exactly "7".
    const QString wide = repeated("7,", 2'000'000);
    const ShowData s = showdata::parseShow(("<faderLabels>\n" + wide + "\n<cues>\n" + wide + "\n</cues>\n").toLatin1());
    ASSERT_EQ(s.cues.size(), 1);
    ASSERT_EQ(s.cues[0].size(), showdata::kMaxCueCells);
    EXPECT_EQ(s.cues[0].last(), "7");
    ASSERT_EQ(s.faderLabels.size(), showdata::kLabelFields);
    EXPECT_EQ(s.faderLabels.last(), "7");

    // Up to the limit every field is a cell, the empty last one included.
    const ShowData exact = showdata::parseShow(("<cues>\n" + repeated("1,", 1023) + "\n").toLatin1());
    // 1023 pieces of "1," make 1024 fields, the last of them empty: exactly the limit, so nothing
    // may be cut off.
    ASSERT_EQ(exact.cues.size(), 1);
    EXPECT_EQ(exact.cues[0].size(), 1024);
    EXPECT_EQ(exact.cues[0].last(), "");
}

// The top address is the highest one within 1..512 on any line with a valid fader, even a line
// that a later one replaces: "1:1,100" and then "1:1" leaves the patch "1" but the top 100.
// Numbers are cut to whole ones, and a blank before one spoils it, so "3.9:2.7, 8" is fader 3 with
// top 2, while its address text is kept as written.
TEST(ShowText, PatchSections)
{
    const struct {
        const char* what;
        QByteArray section;
        QList<PatchRow> patch;
        int top;
        int cueRows; // lines after the section that became cue rows
    } cases[] = {
        {"fader and addresses; text after a second colon is dropped", "2:7,30:junk\n5:5\n", {{2, "7,30"}, {5, "5"}},
         30, 0},
        {"faders outside 1..24 and lines without a number are skipped", "0:9\n25:9\n-1:9\nx:9\n24:24\n",
         {{24, "24"}}, 24, 0},
        {"a line without a colon has no addresses", "3\n", {{3, ""}}, 0, 0},
        {"the last line for a fader wins; the top counts every line", "1:1,100\n1:1\n", {{1, "1"}}, 100, 0},
        {"addresses outside 1..512 raise nothing", "1:1,600,0,-4\n2:512\n", {{1, "1,600,0,-4"}, {2, "512"}}, 512, 0},
        {"fractions and blanks", "3.9:2.7, 8\n", {{3, "2.7, 8"}}, 2, 0},
        {"the closing tag ends a short section", "</PATCH>\n4:4\n", {}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cue lines after "</cues>" would be ignored: the patch comes first.
        const ShowData s = showdata::parseShow("<patch>\n" + c.section + "</patch>\n<cues>\n");
        // In the short-section case the tag inside the section has already closed it, so "4:4" is
        // read as a cue line before the cues tag. The second closing tag adds no row, which leaves
        // the one row expected.
        EXPECT_TRUE(s.hasPatch);
        EXPECT_EQ(s.patch, c.patch);
        EXPECT_EQ(s.topAddress, c.top);
        EXPECT_EQ(s.cues.size(), c.cueRows);
    }

    // Always the next 24 lines, tags among them.
    QByteArray long24 = "<patch>\n";
    // Faders 1 to 23 get the addresses 101 to 123, so the expected top of 123 comes from the last
    // of these lines.
    for (int f = 1; f <= 23; ++f) long24 += QByteArray::number(f) + ":" + QByteArray::number(f + 100) + "\n";
    long24 += "<cues>\n1:1\n<cues>\nA,B\n";
    const ShowData s = showdata::parseShow(long24);
    ASSERT_EQ(s.patch.size(), 23); // "<cues>" is line 24: fader 0
    EXPECT_EQ(s.patch[0], (PatchRow{1, "101"}));
    EXPECT_EQ(s.topAddress, 123);
    EXPECT_EQ(s.cues, (QList<QStringList>{cells({"1:1"}), cells({"A", "B"})}));
}

TEST(ShowText, WritesTheTaggedLines)
{
    // The writer puts a comma after every cell, the empty last one included, so these lines end in
    // one comma more than those of kSmallShow.
    EXPECT_EQ(showdata::showText(smallShow()).toUtf8(),
              QByteArray("<show>\n<faderLabels>\nFront,Back,,\n</faderLabels>\n<cues>\n"
                         "1,Blackout,0,,0,0,,\n2.5,Wash,3,4,100,50,,\n</cues>\n"
                         "<patch>\n1:1\n2:2,27\n</patch>\n</show>\n"));

    ShowData s;
    s.hasLabels = true;
    // A comma inside a cell would split it in two on reading, so it is written as a semicolon. The
    // reader does not turn it back: the label returns as "Front; left".
    s.faderLabels = cells({"Front, left", "Cyc"});
    s.cues = {cells({"2", "Wash, warm", "3"})};
    EXPECT_EQ(showdata::showText(s), "<show>\n<faderLabels>\nFront; left,Cyc,\n</faderLabels>\n<cues>\n"
                                     "2,Wash; warm,3,\n</cues>\n</show>\n");
    // Without labels or patch, their sections are left out.
    EXPECT_EQ(showdata::showText(ShowData{}), "<show>\n<cues>\n</cues>\n</show>\n");

    // Mac Roman when every character fits, UTF-8 otherwise; no byte-order mark.
    ShowData roman;
    roman.cues = {cells({"1", "Café"})};
    EXPECT_TRUE(showdata::showBytes(roman).contains("1,Caf\x8E,\n"));
    ShowData utf8;
    // One character outside Mac Roman changes the encoding of the whole file: the é that was the
    // single byte 8E above is now C3 A9.
    utf8.cues = {cells({"1", "Café ☀"})};
    EXPECT_TRUE(showdata::showBytes(utf8).contains("1,Caf\xC3\xA9 \xE2\x98\x80,\n"));
    EXPECT_TRUE(showdata::showBytes(utf8).startsWith("<show>\n"));
}

TEST(ShowText, ALineBreakInACellALabelOrAPatchRowIsWrittenAsABlank)
{
    // A raw break would end the line early and turn "Act\ntwo" into two rows. Each CR and each LF
    // becomes a blank of its own, so "a\r\nb" gets two blanks.
    ShowData s;
    s.hasLabels = true;
    s.faderLabels = cells({"Front\nleft", "Cyc\r", "a\r\nb"});
    s.cues = {cells({"1", "Act\ntwo", "3\r", "", "50"}), cells({"2", "\r\n", "0"})};
    s.hasPatch = true;
    s.patch = {PatchRow{1, "1\n2"}, PatchRow{2, "3"}};
    EXPECT_EQ(showdata::showText(s), "<show>\n<faderLabels>\nFront left,Cyc ,a  b,\n</faderLabels>\n<cues>\n"
                                     "1,Act two,3 ,,50,\n2,  ,0,\n</cues>\n<patch>\n1:1 2\n2:3\n</patch>\n</show>\n");

    // Read back: the same rows, labels and patch lines, each break a blank.
    const ShowData back = showdata::parseShow(showdata::showBytes(s));
    // The row count shows that no break has split a row; it also has to hold before the rows are
    // indexed.
    ASSERT_EQ(back.cues.size(), 2);
    EXPECT_EQ(back.cues[0], cells({"1", "Act two", "3 ", "", "50", ""}));
    EXPECT_EQ(back.cues[1], cells({"2", "  ", "0", ""}));
    EXPECT_EQ(back.faderLabels, cells({"Front left", "Cyc ", "a  b", ""}));
    EXPECT_EQ(back.patch, (QList<PatchRow>{PatchRow{1, "1 2"}, PatchRow{2, "3"}}));
}

TEST(ShowText, WhatIsWrittenReadsBack)
{
    // The reader sees one more field on each written line: the empty one
    // after the last ",".
    const std::vector<ShowData> shows = [] {
        std::vector<ShowData> out;
        ShowData a = smallShow();
        out.push_back(a);
        ShowData b;
        b.hasLabels = true;
        // The Japanese label forces this show into UTF-8. That matters for the cue "√©" below: in
        // Mac Roman it would be the bytes C3 A9, which are é in UTF-8.
        b.faderLabels = cells({"Ä ∞ ﬁ", "日本語", "", "π"});
        // Cells that look like tags come back as cells because the comma written after each keeps
        // the line from being a bare tag.
        b.cues = {cells({"1", "√©", "0", ""}), cells({""}), cells({"<cues>"}), cells({"</cues>", "x"})};
        b.hasPatch = true;
        // All 24 faders are used, the most lines a patch section can hold.
        for (int f = 1; f <= 24; ++f) b.patch << PatchRow{f, QString::number(f)};
        out.push_back(b);
        return out;
    }();
    for (const ShowData& show : shows) {
        ShowData expected = show;
        expected.faderLabels << QString();
        for (QStringList& row : expected.cues) row << QString();
        // The top address is not written to the file, so the expected value is worked out again
        // from the patch: for the small show it goes from 0 to 1 and then to 27, for the second
        // show up to 24.
        expected.topAddress = 0;
        for (const PatchRow& r : show.patch) expected.topAddress = showdata::raiseTopAddress(expected.topAddress, r.addresses);
        EXPECT_EQ(showdata::parseShow(showdata::showBytes(show)), expected);
    }
}

} // namespace

// The cue row's cell rules, without any window.
#include "model/cue_row.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

TEST(CueRow, ColumnsOfTheRow)
{
    // Levels start at column 4, so level n is in column n + 3. With 24 levels the last column is
    // 27, which makes 28 columns counted from 0.
    EXPECT_EQ(cuerow::levelColumn(1), 4);
    EXPECT_EQ(cuerow::levelColumn(24), 27);
    EXPECT_EQ(cuerow::columnCount(24), 28);
}

TEST(CueRow, LoadedLevelsAreClampedButEditedLevelsOutOfRangeBecomeZero)
{
    // The two rules differ only above the range: 150 loads as 100 but is edited to "0". Text that
    // does not begin with a number gives 0 in both, and 42.9 loses its fraction.
    const struct {
        const char* cell;
        int loaded;
        const char* edited;
    } cases[] = {
        {"50", 50, "50"},   {"100", 100, "100"}, {"0", 0, "0"},     {"150", 100, "0"},
        {"-5", 0, "0"},     {"", 0, "0"},        {"abc", 0, "0"},   {"42.9", 42, "42"},
        {"7x", 7, "7"},     {" 5", 0, "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cuerow::cueRowLevel(QString::fromLatin1(c.cell)), c.loaded) << '"' << c.cell << '"';
        EXPECT_EQ(cuerow::editedLevelText(QString::fromLatin1(c.cell)), c.edited) << '"' << c.cell << '"';
    }
}

TEST(CueRow, TimesAreStoredInTheSharedNumberFormWithoutBlanks)
{
    EXPECT_EQ(cuerow::secondsText(""), "0");
    EXPECT_EQ(cuerow::secondsText("2.50"), "2.5");
    EXPECT_EQ(cuerow::secondsText("3"), "3");
    EXPECT_EQ(cuerow::followText(""), "");      // no follow
    EXPECT_EQ(cuerow::followText("0"), "0");    // a follow of no seconds
    EXPECT_EQ(cuerow::followText("x"), "0");
    EXPECT_EQ(cuerow::withoutBlanks(" 1 2 "), "12");
}

TEST(CueRow, FindingARowComparesTheNumberTextExactlyAndTakesTheFirst)
{
    const QStringList numbers = {"1", "2.50", "3", "3", "10"};
    const auto find = [&](const QString& text) {
        // The search sees rows only through a count and a callback that returns a row's number
        // text, so no table is needed here.
        return cuerow::findCueRow(static_cast<int>(numbers.size()), [&](int r) { return numbers[r]; }, text);
    };
    EXPECT_EQ(find("1"), 0);
    // Rows 2 and 3 both hold "3"; the lower one is returned.
    EXPECT_EQ(find("3"), 2);
    // Equal in value is not enough: "2.5" misses the row holding "2.50".
    EXPECT_EQ(find("2.5"), -1);
    EXPECT_EQ(find("2.50"), 1);
    EXPECT_EQ(find(" 1"), -1);
    EXPECT_EQ(find("0"), -1);
    // The callback's text would equal the empty search text, so -1 shows that the row count of 0
    // decides.
    EXPECT_EQ(cuerow::findCueRow(0, [](int) { return QString(); }, QString()), -1);
}

} // namespace

#pragma once
// The cue row: one row of the cue list, every cell a text. Its columns, the
// rules for reading and writing its cells, and finding a row by its cue
// number text. Window-free (QtCore only): the cue list's windows, the show
// file and cue stepping all go through here.
#include <QString>

#include <functional>

namespace cuerow {

// The columns of a cue row.
inline constexpr int kCueNumber = 0;   // the cue number as text ("1", "2.5")
inline constexpr int kCueName = 1;     // free text
inline constexpr int kCueTime = 2;     // fade time in seconds
inline constexpr int kCueFollow = 3;   // follow wait in seconds; empty for no follow

// The column of channel i's level (i = 1..channels).
constexpr int levelColumn(int channel) { return kCueFollow + channel; }

// The columns of a row for the given number of channels (24 channels: 28).
constexpr int columnCount(int channels) { return levelColumn(channels) + 1; }

// A level cell as it is loaded: the cell's number, turned into a whole
// number and clamped to 0..100 (an empty or non-numeric cell loads as 0).
int cueRowLevel(const QString& cell);

// The text a level is stored as in a cue row.
QString levelText(int level);

// The clean-up of a level cell edited in place: a whole number 0..100 is
// kept as its text; anything outside that range becomes "0" (not the
// nearest bound).
QString editedLevelText(const QString& typed);

// A fade time as stored: the typed text's number in the shared
// number-to-text form, without blanks ("" and "x" give "0", "2.50" "2.5").
QString secondsText(const QString& typed);

// A follow wait as stored: empty stays empty (no follow), anything else as
// for a fade time.
QString followText(const QString& typed);

// The first row, from the top, whose cue number text is exactly `number`
// (plain text equality); -1 when none is. `numberOf(row)` gives a row's
// cue number cell.
int findCueRow(int rowCount, const std::function<QString(int row)>& numberOf, const QString& number);

// The text with every blank removed.
QString withoutBlanks(QString s);

} // namespace cuerow

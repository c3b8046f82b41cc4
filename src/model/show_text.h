#pragma once
// The show file as data: what a show file's bytes hold and the bytes a show
// is written as, without the cue list, the patch window or the console.
// Module1::readShow and Module1::writeShow move this data into and out of
// the windows; the format lives here alone.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace showdata {

// Cells one cue line can make: a line with more fields keeps the first
// kMaxCueCells and drops the rest, so no line can widen the cue list past it.
inline constexpr int kMaxCueCells = 1024;
// Entries of Module1::faderLabel a labels line can fill (24 faders and the
// spare entry that takes the field after the writer's final ",").
inline constexpr int kLabelFields = 25;
// Lines of a patch section.
inline constexpr int kPatchLines = 24;
// Faders a patch line can name.
inline constexpr int kPatchFaders = 24;
// Addresses of the output frame: a larger address raises nothing.
inline constexpr int kMaxAddress = 512;

struct PatchRow {
    int fader = 0;     // 1..kPatchFaders
    QString addresses; // the comma-separated DMX addresses, as in the file
    bool operator==(const PatchRow&) const = default;
};

struct ShowData {
    // Read: the fields of the labels line (of the last labels section where
    // there are several, each overlaying the fields it has), at most
    // kLabelFields; label i is field i + 1. Written: one label per fader.
    bool hasLabels = false;
    QStringList faderLabels;

    // Every cue line in file order, each a list of its cells (at most
    // kMaxCueCells). Written: one line per row, every cell followed by ",".
    QList<QStringList> cues;

    // Read: one row per fader that a patch line names, in fader order, the
    // last line for a fader winning. Written: one line per row, as given.
    bool hasPatch = false;
    QList<PatchRow> patch;
    // Read: the highest address in 1..kMaxAddress of any patch line, 0 when
    // there is none. Not written (it follows from the patch lines).
    int topAddress = 0;

    bool operator==(const ShowData&) const = default;
};

// The show a file's bytes hold. Lines end at CR, LF or CR LF; the text is
// Mac Roman, or UTF-8 when the bytes are valid UTF-8 with a non-ASCII byte;
// leading byte-order marks are dropped. Tags match whatever their letter case;
// lines that are not tags are cue lines up to "</cues>" and ignored after it.
// Never fails: any bytes are some show (an empty file is one empty cue row).
ShowData parseShow(const QByteArray& bytes);

// The text of a show file for `show`, LF after every line: the labels section
// when hasLabels, the cues, the patch section when hasPatch. A "," inside a
// label or a cue cell is written as ";", a CR or LF inside a label, a cue
// cell or a patch row as a blank, so no text can split or end its line.
QString showText(const ShowData& show);

// The bytes of a show file for `show`: showText as Mac Roman when every
// character fits, UTF-8 otherwise.
QByteArray showBytes(const ShowData& show);

// The highest address in 1..kMaxAddress among the comma-separated addresses;
// `top` when none is higher.
int raiseTopAddress(int top, QStringView addresses);

} // namespace showdata

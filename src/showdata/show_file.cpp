// Show files: fader labels, every cue row and the patch in one tagged text
// file.
#include "console/win_main.h"
#include "cuelist/win_cuelist.h"
#include "platform/framework/dialogs.h"
#include "platform/framework/listbox.h"
#include "platform/framework/macroman.h"
#include "platform/framework/numtext.h"
#include "platform/framework/safe_save.h"
#include "showdata/module1.h"
#include "showdata/win_patch.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <algorithm>

namespace Module1 {

namespace {
// The show file type: name "show", extension "shw".
const QString kShowFilter = QStringLiteral("show (*.shw)");
const QString kDefaultName = QStringLiteral("default.shw");
constexpr int kPatchLines = 24;

// Works on its own copy, so the caller's label or cell keeps its commas. Reading does not turn ";"
// back into ",": "Front, left" is "Front; left" after a save and a load.
QString commasToSemicolons(QString s) { return s.replace(QLatin1Char(','), QLatin1Char(';')); }

// Builds the whole file in memory from the fader labels and the rows of the two list boxes, so
// nothing on disk is touched until the text is complete. The tags and their order are what
// readShow looks for.
QString showText()
{
    QString text;
    auto line = [&text](const QString& l) {
        text += l;
        text += QLatin1Char('\n');
    };
    line(QStringLiteral("<show>"));
    line(QStringLiteral("<faderLabels>"));
    QString labels;
    // Each label is followed by a comma, the last one too, so splitting the line gives one more,
    // empty, field at the end.
    for (int f = 0; f < numChannels && f < 24; ++f) labels += commasToSemicolons(faderLabel[f]) + QLatin1Char(',');
    line(labels);
    line(QStringLiteral("</faderLabels>"));
    line(QStringLiteral("<cues>"));
    fw::ListBox* cues = WinCueList::instance()->ListBox1;
    for (int r = 0; r < cues->ListCount(); ++r) {
        QString cueLine;
        // A "," inside a cell would split it on reading: it is kept as ";".
        for (int c = 0; c <= numChannels + 3; ++c) cueLine += commasToSemicolons(cues->Cell(r, c)) + QLatin1Char(',');
        line(cueLine);
    }
    line(QStringLiteral("</cues>"));
    line(QStringLiteral("<patch>"));
    fw::ListBox* patchList = WinPatch::instance()->ListBox1;
    // Rows count from 0 but the file numbers faders from 1, so row 2 is written as "3:12,30". The
    // addresses keep their commas because readPatch splits the line at the colon first.
    for (int r = 0; r < patchList->ListCount(); ++r)
        line(QString::number(r + 1) + QLatin1Char(':') + patchList->Cell(r, 1));
    line(QStringLiteral("</patch>"));
    line(QStringLiteral("</show>"));
    return text;
}

int wholeNumber(QStringView text) { return fw::CInt(fw::Val(text)); }

// Appends one cue row from a comma-separated line. The columns are widened before any cell is set
// and never narrowed, so a line with more fields than the list has columns still fits.
void addCueRow(const QString& line)
{
    fw::ListBox* cues = WinCueList::instance()->ListBox1;
    const QStringList fields = line.split(QLatin1Char(','));
    if (cues->ColumnCount() < fields.size()) cues->SetColumnCount(static_cast<int>(fields.size()));
    cues->AddRow(fields.value(0));
    const int row = cues->LastIndex();
    for (qsizetype i = 1; i < fields.size(); ++i) cues->SetCell(row, static_cast<int>(i), fields[i]);
}

// Fills faderLabel from index 0, as showText wrote it. Surplus fields are ignored, and labels
// beyond a short line keep their previous text.
void readLabels(const QString& line)
{
    const QStringList fields = line.split(QLatin1Char(','));
    for (qsizetype i = 0; i < fields.size() && i < static_cast<qsizetype>(faderLabel.size()); ++i)
        faderLabel[static_cast<size_t>(i)] = fields[i];
}

// Returns the index of the last line it used.
qsizetype readPatch(const QStringList& lines, qsizetype at)
{
    // `at` is the index of the "<patch>" line, and `used` moves on with each line taken. Lines
    // skipped for a bad fader number count towards kPatchLines as well.
    fw::ListBox* patchList = WinPatch::instance()->ListBox1;
    qsizetype used = at;
    for (int n = 0; n < kPatchLines && used + 1 < lines.size(); ++n) {
        const QString& line = lines[used + 1];
        // A short section ends at its closing tag; the tag is read as usual.
        if (line.compare(QLatin1String("</patch>"), Qt::CaseInsensitive) == 0) break;
        ++used;
        const QStringList parts = line.split(QLatin1Char(':'));
        // For "3:12,30" the fader is 3: the addresses go to list row 2 but to patch[3], as patch
        // is indexed by the fader number itself. A line without a colon gives an empty address
        // list.
        const int fader = wholeNumber(parts.value(0));
        if (fader < 1 || fader > 24) continue; // no such fader
        const QString addresses = parts.value(1);
        patchList->SetCell(fader - 1, 1, addresses);
        patch[static_cast<size_t>(fader)] = addresses;
        for (const auto piece : QStringView(addresses).split(u',')) {
            const int a = wholeNumber(piece);
            // The frame has 512 addresses; a larger one raises nothing.
            if (a > topDMXchannel && a <= 512) topDMXchannel = a;
        }
    }
    // Called once after the loop, so the label is updated and the length command written a single
    // time for the whole patch, even when the length stayed the same.
    setTopDMX(topDMXchannel);
    WinPatch::instance()->hide();
    return used;
}
} // namespace

// Returns false only when the write failed. When the dialog gives no path the result is true, with
// nothing written and showChanged left as it was.
bool writeShow(const QString& pathIn)
{
    QString path = pathIn;
    if (path.isEmpty()) {
        path = fw::GetSaveFile(QStringLiteral("Save Show"), kDefaultName, kShowFilter);
        if (path.isEmpty()) return true;
    }
    const QFileInfo info(path);
    if (!fw::saveFileSafely(info.absoluteFilePath(), fw::EncodeShowText(showText()))) {
        // The old file stays whole, and so does the show in use.
        fw::MsgBox(QStringLiteral("Cant save show file: ") + info.absoluteFilePath());
        return false;
    }
    // The show in use takes the new name only after the write succeeded, so a failed save under
    // another name leaves name, path and showChanged alone.
    currentShowFilename = info.fileName();
    currentShowPath = info.absoluteFilePath();
    WinCueList* cueList = WinCueList::instance();
    cueList->setWindowTitle(QStringLiteral("Cue List: ") + currentShowFilename);
    cueList->lblStatus->setText(QStringLiteral("Saved: ") + currentShowPath);
    showChanged = false;
    return true;
}

// The file is read completely before the name, the cue list or the levels change, so a file that
// cannot be opened leaves the current show in place.
void readShow(const QString& pathIn)
{
    QString path = pathIn;
    if (path.isEmpty()) {
        path = fw::GetOpenFile(QStringLiteral("Open Show"), kShowFilter);
        if (path.isEmpty()) {
            fw::MsgBox(QStringLiteral("Cant find show file: ") + currentShowPath);
            return;
        }
    }
    const QFileInfo info(path);
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        fw::MsgBox(QStringLiteral("Cant open show file: ") + info.absoluteFilePath());
        return;
    }
    const QStringList lines = fw::SplitLines(fw::DecodeShowText(file.readAll()));
    file.close();

    currentShowFilename = info.fileName();
    currentShowPath = info.absoluteFilePath();
    WinCueList* cueList = WinCueList::instance();
    fw::ListBox* cues = cueList->ListBox1;
    cues->DeleteAllRows();

    bool pastCues = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        auto is = [&line](const char* tag) { return line.compare(QLatin1String(tag), Qt::CaseInsensitive) == 0; };
        // These tags need no action, but they must be matched here: otherwise those ahead of
        // "</cues>" would fall through to the last branch and become cue rows.
        if (is("<show>") || is("</show>") || is("</patch>") || is("</faderlabels>") || is("<cues>")) {
        } else if (is("<patch>")) {
            // readPatch returns the last line it took, so the loop's own ++i goes on to the
            // closing tag.
            i = readPatch(lines, i);
        } else if (is("<faderlabels>")) {
            if (i + 1 < lines.size()) readLabels(lines[++i]);
        } else if (is("</cues>")) {
            pastCues = true;
        } else if (!pastCues) {
            // Before "</cues>" a line that is no known tag is taken as a cue row; after it such
            // lines are ignored.
            addCueRow(line);
        }
    }

    cueList->setWindowTitle(QStringLiteral("Cue List: ") + currentShowFilename);
    cueList->lblStatus->setText(QStringLiteral("Loaded: ") + currentShowPath);
    showChanged = false;
    currentCueIndex = 0;
    WinMain* console = WinMain::instance();
    {
        GroupHold hold(console);
        // Channel levels start at column 4: channel 1 is read from column 4 and channel 24 from
        // column 27. The level arrays are indexed by channel number, while setFaderLevel counts
        // from 0.
        for (int i = 1; i <= numChannels; ++i) {
            const int v = cueRowLevel(cues->Cell(currentCueIndex, i + 3));
            chanLevel[static_cast<size_t>(i)] = v;
            blindLevel[static_cast<size_t>(i)] = v;
            console->setFaderLevel(i - 1, v);
        }
    }
    // Row 0 was needed above for the levels; the index now steps back to before the first row,
    // ahead of the call to loadNextCue.
    currentCueIndex = -1;
    console->loadNextCue();
    // The load ends with the loaded show's frame on the line (its patch and
    // its length), also when no fader had to move to reach its levels.
    updateLevels();
}

} // namespace Module1

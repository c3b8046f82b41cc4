// Show files: fader labels, every cue row and the patch in one tagged text
// file.
#include "console/win_main.h"
#include "cuelist/win_cuelist.h"
#include "platform/framework/dialogs.h"
#include "platform/framework/listbox.h"
#include "platform/framework/safe_save.h"
#include "model/cue_row.h"
#include "showdata/module1_routines.h"
#include "model/show_text.h"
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

// The show in use, as the writer stores it: the labels of the faders, the
// cells of every cue row up to the last level column, and the patch
// window's rows. A cell still being typed into, in either list, is saved as
// typed.
showdata::ShowData currentShow()
{
    WinCueList::instance()->commitEdit();
    showdata::ShowData show;
    show.hasLabels = true;
    for (int f = 0; f < numChannels && f < 24; ++f) show.faderLabels << faderLabel[static_cast<size_t>(f)];
    fw::ListBox* cues = WinCueList::instance()->ListBox1;
    show.cues.reserve(cues->ListCount());
    for (int r = 0; r < cues->ListCount(); ++r) {
        QStringList row;
        row.reserve(cuerow::columnCount(numChannels));
        for (int c = 0; c < cuerow::columnCount(numChannels); ++c) row << cues->Cell(r, c);
        show.cues << row;
    }
    show.hasPatch = true;
    fw::ListBox* patchList = WinPatch::instance()->ListBox1;
    patchList->CommitEdit();
    for (int r = 0; r < patchList->ListCount(); ++r) show.patch << showdata::PatchRow{r + 1, patchList->Cell(r, 1)};
    return show;
}

// The file's cue lines as rows, in file order, each holding its fields; the
// list widens to the longest line and never narrows.
void addCueRows(fw::ListBox* cues, const QList<QStringList>& lines)
{
    qsizetype widest = cues->ColumnCount();
    for (const QStringList& fields : lines) widest = std::max(widest, fields.size());
    if (widest > cues->ColumnCount()) cues->SetColumnCount(static_cast<int>(widest));
    cues->AddRows(lines);
}

// Labels present in the file replace theirs; the others keep their values.
void applyLabels(const showdata::ShowData& show)
{
    if (!show.hasLabels) return;
    for (qsizetype i = 0; i < show.faderLabels.size() && i < static_cast<qsizetype>(faderLabel.size()); ++i)
        faderLabel[static_cast<size_t>(i)] = show.faderLabels[i];
}

// The faders the file names get their addresses, in the patch window's list
// and in the patch; the frame only ever grows to the file's highest address.
void applyPatch(const showdata::ShowData& show)
{
    if (!show.hasPatch) return;
    fw::ListBox* patchList = WinPatch::instance()->ListBox1;
    for (const showdata::PatchRow& row : show.patch) {
        patchList->SetCell(row.fader - 1, 1, row.addresses);
        patch[static_cast<size_t>(row.fader)] = row.addresses;
    }
    if (show.topAddress > topDMXchannel) topDMXchannel = show.topAddress;
    setTopDMX(topDMXchannel);
    WinPatch::instance()->hide();
}
} // namespace

bool writeShow(const QString& pathIn)
{
    QString path = pathIn;
    if (path.isEmpty()) {
        path = fw::GetSaveFile(QStringLiteral("Save Show"), kDefaultName, kShowFilter);
        if (path.isEmpty()) return true;
    }
    const QFileInfo info(path);
    if (!fw::saveFileSafely(info.absoluteFilePath(), showdata::showBytes(currentShow()))) {
        // The old file stays whole, and so does the show in use.
        fw::MsgBox(QStringLiteral("Cant save show file: ") + info.absoluteFilePath());
        return false;
    }
    currentShowFilename = info.fileName();
    currentShowPath = info.absoluteFilePath();
    WinCueList* cueList = WinCueList::instance();
    cueList->setWindowTitle(QStringLiteral("Cue List: ") + currentShowFilename);
    cueList->lblStatus->setText(QStringLiteral("Saved: ") + currentShowPath);
    showChanged = false;
    return true;
}

void readShow(const QString& pathIn)
{
    QString path = pathIn;
    if (path.isEmpty()) {
        // The operator's load replaces the show: unsaved changes are offered
        // for saving first, as at quit. A save that fails has told the
        // operator, and the changed show stays.
        if (showChanged &&
            fw::MsgBox(QStringLiteral("Save Show?"), fw::MsgButtons::OkCancel, QStringLiteral("Save Show")) ==
                fw::MsgResult::Ok &&
            !writeShow(currentShowPath))
            return;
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
    const showdata::ShowData show = showdata::parseShow(file.readAll());
    file.close();

    currentShowFilename = info.fileName();
    currentShowPath = info.absoluteFilePath();
    WinCueList* cueList = WinCueList::instance();
    fw::ListBox* cues = cueList->ListBox1;
    cues->DeleteAllRows();
    addCueRows(cues, show.cues);
    applyLabels(show);
    applyPatch(show);

    cueList->setWindowTitle(QStringLiteral("Cue List: ") + currentShowFilename);
    cueList->lblStatus->setText(QStringLiteral("Loaded: ") + currentShowPath);
    showChanged = false;
    currentCueIndex = 0;
    WinMain* console = WinMain::instance();
    // The first cue, live and blind: each level is stored just before its
    // fader moves.
    std::array<int, 513> first{};
    for (int i = 1; i <= numChannels; ++i)
        first[static_cast<size_t>(i)] = cuerow::cueRowLevel(cues->Cell(currentCueIndex, cuerow::levelColumn(i)));
    console->showLevels(first, WinMain::FaderLoad::Refresh, [](int channel, int level) {
        chanLevel[static_cast<size_t>(channel)] = level;
        blindLevel[static_cast<size_t>(channel)] = level;
    });
    currentCueIndex = -1;
    console->loadNextCue();
    // The load ends with the loaded show's frame on the line (its patch and
    // its length), also when no fader had to move to reach its levels.
    updateLevels();
}

} // namespace Module1

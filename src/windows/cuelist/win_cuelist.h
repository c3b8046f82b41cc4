#pragma once
// The cue list window. Its list is the show's only store of cues: one row is
// one cue, every cell holds text (number, name, fade time, follow wait, then
// one level per channel).
#include <QMainWindow>
#include "platform/framework/single_window.h"

class QLabel;
class QPushButton;
namespace fw { class ListBox; }

class WinCueList : public fw::SingleWindow<WinCueList, QMainWindow> {
    Q_OBJECT
public:
    // instance() creates the window on first use and runs its Open handler.
    // Created hidden: the console window's Open handler shows it. Its close
    // box does nothing; only the console's shut-down closes it (shutDown).
    static constexpr fw::Shown shown = fw::Shown::WhenAsked;
    static constexpr fw::CloseBox closeBox = fw::CloseBox::Stays;
    // Once it is deleted, the next use of instance() builds a new one.

    QPushButton* btnSaveCue = nullptr;
    fw::ListBox* ListBox1 = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnLoad = nullptr;
    QPushButton* btnToLive = nullptr;
    QPushButton* btnToBlind = nullptr;
    QPushButton* btnDeleteCue = nullptr;

    // Control handlers.
    void btnSaveCue_Action();
    void ListBox1_DoubleClick();
    int ListBox1_CompareRows(int row1, int row2, int column);
    bool ListBox1_CellClick(int row, int column);
    void ListBox1_CellAction(int row, int column);
    void btnSave_Action();
    void btnLoad_Action();
    void btnToLive_Action();
    void btnToBlind_Action();
    void btnDeleteCue_Action();

    void AddMenuHandlers();
    void Event_Open();
    void Event_Resized();
    bool Event_KeyDown(const QString& key);

    // Menu handlers.
    bool _CuesRecord_Action();
    bool _FileOpen_Action();
    bool _FileSave_Action();
    bool _FadersBlind_Action();
    bool _FadersLive_Action();
    bool _FileNewShow_Action();
    bool _FileSaveAs_Action();
    bool _HelpHelp_Action();
    bool _HelpAbout_Action();
    bool _CuesGo_Action();
    bool _EditConfig_Action();
    bool _EditConfigMIDI_Action();
    bool _CuesDelete_Action();
    bool _CuesExport_Action();

    // Cue operations.
    void recordCue(double x);
    void newShow();
    void doToLive();
    void doToBlind();
    void deleteCue();

    // Ends a cell edit still open as Return would (its clean-up included),
    // so that whatever reads the rows next reads what the operator typed.
    void commitEdit();

    // The first row, from the top, whose cue number text is exactly
    // `number`; -1 when no row carries it.
    int findCue(const QString& number) const;

    // The console's shut-down closes the window; nothing else can.
    void shutDown();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class fw::SingleWindow<WinCueList, QMainWindow>;
    WinCueList();
    void createControls();
    bool shuttingDown_ = false;
    bool shown_ = false; // sizes chosen by the operator follow only after the first show
    // To Live and To Blind: the selected row's levels into the live or the
    // blind levels, shown on the faders when they show that set.
    enum class Into { Live, Blind };
    void loadSelectedInto(Into into);
};

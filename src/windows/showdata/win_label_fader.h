#pragma once
// The fader label window: one row per channel with its number and its label,
// every cell edited in place. Ok makes the labels the console's, draws them
// along the faders and makes each its fader's help tag; a changed label
// marks the show as changed (the labels are saved with it).
#include <QWidget>
#include "platform/framework/single_window.h"

class QPushButton;
namespace fw {
class ListBox;
}

class winLabelFader : public fw::SingleWindow<winLabelFader, QWidget> {
    Q_OBJECT
public:
    // instance() creates the window on first use and runs its Open handler.
    // Created hidden. Ok and the close box both end the window; edits not
    // applied by Ok are dropped with it, and the next use creates it afresh
    // from the labels.
    static constexpr fw::Shown shown = fw::Shown::WhenAsked;
    static constexpr fw::CloseBox closeBox = fw::CloseBox::Destroys;

    fw::ListBox* ListBox1 = nullptr;     // row r: channel r + 1; column 1 its label
    QPushButton* PushButton1 = nullptr;  // "Ok"

    void Event_Open();
    bool ListBox1_CellClick(int row, int column);
    void PushButton1_Action();
    void doUpdate();

protected:

private:
    friend class fw::SingleWindow<winLabelFader, QWidget>;
    winLabelFader();
    void createControls();
};

#pragma once
// The patch window: which DMX addresses each of the 24 faders drives. The
// list is edited freely; OK checks it as a whole and only then makes it the
// console's patch. The window also shows the number of addresses per frame.
#include <QWidget>
#include "platform/framework/single_window.h"

class QLabel;
class QPushButton;
namespace fw {
class ListBox;
}

class WinPatch : public fw::SingleWindow<WinPatch, QWidget> {
    Q_OBJECT
public:
    // instance() creates the window on first use and runs its Open handler.
    // Created hidden, its rows holding the patch in force (Module1::patch).
    // Closed by its close box, the window goes with its rows and their
    // unconfirmed edits; the next use creates it afresh from the patch.
    static constexpr fw::Shown shown = fw::Shown::WhenAsked;
    static constexpr fw::CloseBox closeBox = fw::CloseBox::Destroys;

    QPushButton* PushButtonOk = nullptr;
    QPushButton* PushButton1 = nullptr;
    fw::ListBox* ListBox1 = nullptr;   // row r: fader r + 1; column 1 its addresses
    QLabel* StaticText1 = nullptr;
    QLabel* lblTopDMX = nullptr;

    void Event_Open();
    void Event_Restore();
    bool ListBox1_CellClick(int row, int column);
    void ListBox1_CellAction(int row, int column);
    void PushButton1_Action();
    void PushButtonOk_Action();

protected:
    void changeEvent(QEvent* event) override;

private:
    friend class fw::SingleWindow<WinPatch, QWidget>;
    WinPatch();
    void createControls();
};

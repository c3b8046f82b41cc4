#pragma once
// The Configure MIDI dialog: MIDI on or off at the next start, the input
// source and output destination, and the MIDI map (which MIDI string key
// triggers which action), typed or learned from the last message received.
#include <QVariant>
#include <QWidget>
#include "platform/framework/single_window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
namespace fw {
class ListBox;
}

class WinConfigMIDI : public fw::SingleWindow<WinConfigMIDI, QWidget> {
    Q_OBJECT
public:
    // instance() creates the window on first use and runs its Open handler.
    // Shown on creation, once opened. Closed by its close box, the dialog goes
    // without applying the checkbox or the map; the next use creates it afresh
    // from the console's state.
    static constexpr fw::Shown shown = fw::Shown::AfterOpen;
    static constexpr fw::CloseBox closeBox = fw::CloseBox::Destroys;

    // Controls, by their names.
    QCheckBox* ckbEnableMIDI = nullptr;
    QLabel* StaticText1 = nullptr;
    QComboBox* PopupMenuIn = nullptr;
    QLabel* StaticText2 = nullptr;
    QComboBox* PopupMenuOut = nullptr;
    fw::ListBox* ListBox1 = nullptr;   // row i: action i; column 1 its key
    QLabel* StaticText3 = nullptr;
    QPushButton* btnLearn = nullptr;
    QPushButton* pbCancel = nullptr;
    QPushButton* pbOK = nullptr;

    void Event_Open();
    void pbOK_Action();
    void pbCancel_Action();
    bool ListBox1_CellClick(int row, int column);
    void btnLearn_Action();
    void PopupMenuIn_Change();
    void PopupMenuOut_Change();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class fw::SingleWindow<WinConfigMIDI, QWidget>;
    WinConfigMIDI();
    void createControls();
    int editRow_ = -1;   // the row whose key cell was last opened for editing
};

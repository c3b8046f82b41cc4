#pragma once
// The Configure MIDI dialog: MIDI on or off at the next start, the input
// source and output destination, and the MIDI map (which MIDI string key
// triggers which action), typed or learned from the last message received.
#include <QVariant>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
namespace fw {
class ListBox;
}

class WinConfigMIDI : public QWidget {
    Q_OBJECT
public:
    // The single window, created (and opened) on first use.
    static WinConfigMIDI* instance();
    static bool exists();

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
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    WinConfigMIDI();
    void createControls();
    int editRow_ = -1;   // the row whose key cell was last opened for editing
};

#pragma once
// The patch window: which DMX addresses each of the 24 faders drives. The
// list is edited freely; OK checks it as a whole and only then makes it the
// console's patch. The window also shows the number of addresses per frame.
#include <QWidget>

class QLabel;
class QPushButton;
namespace fw {
class ListBox;
}

class WinPatch : public QWidget {
    Q_OBJECT
public:
    // The one patch window, created (and opened) on first use.
    static WinPatch* instance();
    static bool exists();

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
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    WinPatch();
    void createControls();
};

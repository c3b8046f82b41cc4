#pragma once
// The fader label window: one row per channel with its number and its label,
// every cell edited in place. Ok makes the labels the console's, draws them
// along the faders and makes each its fader's help tag.
#include <QWidget>

class QPushButton;
namespace fw {
class ListBox;
}

class winLabelFader : public QWidget {
    Q_OBJECT
public:
    // The single window, created (and opened) on first use.
    static winLabelFader* instance();
    static bool exists();

    fw::ListBox* ListBox1 = nullptr;     // row r: channel r + 1; column 1 its label
    QPushButton* PushButton1 = nullptr;  // "Ok"

    void Event_Open();
    bool ListBox1_CellClick(int row, int column);
    void PushButton1_Action();
    void doUpdate();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    winLabelFader();
    void createControls();
};

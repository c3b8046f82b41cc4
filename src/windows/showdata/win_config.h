#pragma once
// The DMX setup window "Configure DMX": the choice of the serial port the
// DMX interface is connected to, a query of the interface, free command text
// and the interface's replies.
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class winConfig : public QWidget {
    Q_OBJECT
public:
    // The single window, created (and opened) on first use. Creating it does
    // not show it: the console's start-up and the Config... items decide.
    static winConfig* instance();
    static bool exists();

    // Controls, by their names.
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* StaticText4 = nullptr;
    QComboBox* PopupMenu1 = nullptr;
    QPushButton* PushButton1 = nullptr;
    QLabel* StaticText5 = nullptr;
    QPushButton* PushButton2 = nullptr;
    QLineEdit* txtCommand = nullptr;
    QPushButton* pbSendCommand = nullptr;
    QLabel* StaticText7 = nullptr;
    QPlainTextEdit* txtResults = nullptr;

    // Event handlers.
    void Event_Open();
    void PopupMenu1_Change();
    void PushButton1_Action();
    void PushButton2_Action();
    void pbSendCommand_Action();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    winConfig();
};

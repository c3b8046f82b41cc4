#pragma once
// The DMX setup window "Configure DMX": the choice of the serial port the
// DMX interface is connected to, a query of the interface, free command text
// and the interface's replies.
#include <QWidget>
#include "platform/framework/single_window.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class winConfig : public fw::SingleWindow<winConfig, QWidget> {
    Q_OBJECT
public:
    // instance() creates the window on first use and runs its Open handler.
    // Created hidden: the console's start-up and the Config... items decide
    // when it shows. Closed by its close box it is created afresh on next use.
    static constexpr fw::Shown shown = fw::Shown::WhenAsked;
    static constexpr fw::CloseBox closeBox = fw::CloseBox::Destroys;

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
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class fw::SingleWindow<winConfig, QWidget>;
    winConfig();
};

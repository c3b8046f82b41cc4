#pragma once
// The Save Cue dialog: cue number, name, fade time and follow wait; OK
// records the levels the faders show into the cue list.
#include <QDialog>

class QLineEdit;
class QLabel;
class QPushButton;

class winNewCue : public QDialog {
    Q_OBJECT
public:
    static winNewCue* instance();
    static bool exists();

    QLabel* StaticText8 = nullptr;
    QLabel* StaticText1 = nullptr;
    QLineEdit* txtCueNum = nullptr;
    QLabel* StaticText2 = nullptr;
    QLineEdit* txtCueName = nullptr;
    QLabel* StaticText3 = nullptr;
    QLineEdit* txtFadeTime = nullptr;
    QLabel* StaticText5 = nullptr;
    QLabel* StaticText4 = nullptr;
    QLineEdit* txtFollow = nullptr;
    QLabel* StaticText6 = nullptr;
    QLabel* StaticText7 = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnOK = nullptr;

    void btnOK_Action();
    void btnCancel_Action();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    winNewCue();
};

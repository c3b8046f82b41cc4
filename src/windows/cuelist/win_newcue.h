#pragma once
// The Save Cue dialog: cue number, name, fade time and follow wait; OK
// records the levels the faders show into the cue list.
#include <QDialog>
#include "platform/framework/single_window.h"

class QLineEdit;
class QLabel;
class QPushButton;

class winNewCue : public fw::SingleWindow<winNewCue, QDialog> {
    Q_OBJECT
public:
    // instance() creates the window on first use and runs its Open handler.
    // Shown on creation (it has no Open handler). The close box destroys the
    // dialog; the next record creates it afresh.
    static constexpr fw::Shown shown = fw::Shown::AfterOpen;
    static constexpr fw::CloseBox closeBox = fw::CloseBox::Destroys;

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
    void reject() override;

private:
    friend class fw::SingleWindow<winNewCue, QDialog>;
    winNewCue();
};

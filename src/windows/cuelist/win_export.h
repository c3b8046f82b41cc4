#pragma once
// The export window: copies a range of cues into the DMX interface's stored
// presets 1..127, one cue per preset, as write commands on the console's
// serial port: the cue's channel levels from the preset's page start, and
// its fade time in whole seconds in the page's last byte.
#include <QString>
#include <QWidget>
#include "platform/framework/single_window.h"

class QLabel;
class QLineEdit;
class QPushButton;

class winExport : public fw::SingleWindow<winExport, QWidget> {
    Q_OBJECT
public:
    // instance() creates the window on first use and runs its Open handler.
    // Shown on creation, once opened. Closed by its close box: the next use
    // creates it afresh with the default texts and the last cue looked up again.
    static constexpr fw::Shown shown = fw::Shown::AfterOpen;
    static constexpr fw::CloseBox closeBox = fw::CloseBox::Destroys;

    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLineEdit* txtFirstCue = nullptr;
    QLabel* StaticText3 = nullptr;
    QLineEdit* txtLastCue = nullptr;
    QLabel* StaticText4 = nullptr;
    QLineEdit* txtPreset = nullptr;
    QLabel* lblMsg = nullptr;
    QPushButton* pbCopy = nullptr;

    void Event_Open();
    // The row of the first cue whose number is the text exactly as typed;
    // -1 when the text is no number above 0 or no row has it.
    int cueExist(const QString& number) const;
    void pbCopy_Action();

    // The preset bytes of a cue's cells: a level 0..100 (clamped) as 0..255,
    // and the fade time in whole seconds, 0..255. Halves round away from zero.
    static int levelByte(const QString& cell);
    static int fadeByte(const QString& cell);

protected:

private:
    friend class fw::SingleWindow<winExport, QWidget>;
    winExport();
    void createControls();
};

#pragma once
// The console window: 24 channel faders, crossfader, grand master, the mode,
// playback and blackout buttons, the cue and time displays, the command line
// and the output monitor lines, plus the serial port and the two timers.
#include "console/widgets.h"

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <array>
#include <functional>

namespace serial { class SerialPort; }

// A label that reports mouse presses (the channel numbers select faders).
class ClickLabel : public TextLabel {
    Q_OBJECT
public:
    using TextLabel::TextLabel;
    std::function<bool()> onMouseDown;
protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// The surface the fader labels are drawn on; it lies over the faders and
// lets every mouse event through to them.
class LabelCanvas : public QWidget {
    Q_OBJECT
public:
    explicit LabelCanvas(QWidget* parent);
    std::function<void()> onPaint;
    bool inPaint = false;
    // While painting: the region being painted.
    QRegion paintRegion;
    // The labels as the canvas was last asked to show them.
    std::array<QString, 24> shown;
protected:
    void paintEvent(QPaintEvent* event) override;
};

class WinMain : public QMainWindow {
    Q_OBJECT
public:
    // The single console window, created (and opened) on first use.
    static WinMain* instance();
    static bool exists();

    // Controls, by their names.
    std::array<QSlider*, 24> Slider1{};
    std::array<QLabel*, 24> SliderLabel1{};
    std::array<ClickLabel*, 24> chanLabel{};
    QSlider* slXfader = nullptr;
    QLabel* StaticText4 = nullptr;
    QSlider* slGrandMaster = nullptr;
    QLabel* StaticText3 = nullptr;
    QPushButton* pbAllFull = nullptr;
    QPushButton* pbLive = nullptr;
    QLabel* lblLiveBlind = nullptr;
    QPushButton* pbBlind = nullptr;
    QPushButton* pbAllOut = nullptr;
    QPushButton* btnUnGroup = nullptr;
    QPushButton* pbBlackout = nullptr;
    QLabel* lblNextCue = nullptr;
    QPushButton* pbLoadNext = nullptr;
    QPushButton* pbLoadPrev = nullptr;
    QPushButton* pbBack = nullptr;
    QPushButton* pbStop = nullptr;
    QLabel* lblFollow = nullptr;
    TextLabel* lblFollowTime = nullptr;
    TextLabel* lblFadeTime = nullptr;
    QPushButton* pbGo = nullptr;
    QLabel* lblCurrCue = nullptr;
    TextLabel* lblOutput = nullptr;
    TextLabel* lblUSB = nullptr;
    QLabel* lblCommand = nullptr;
    QLabel* lblLastCmd = nullptr;
    LabelCanvas* Canvas1 = nullptr;
    serial::SerialPort* Serial1 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* TimerMIDI = nullptr;

    // Command line state.
    QString currentCommand;
    QString cmdParam;

    // Control event handlers.
    void Slider1_ValueChanged(int index);
    void Serial1_DataAvailable();
    void slXfader_ValueChanged();
    void slGrandMaster_ValueChanged();
    void pbBlackout_Action();
    void pbAllOut_Action();
    void pbAllFull_Action();
    bool chanLabel_MouseDown(int index);
    void pbLive_Action();
    void pbBlind_Action();
    void Timer1_Action();
    void pbLoadNext_Action();
    void pbGo_Action();
    void pbBack_Action();
    void pbLoadPrev_Action();
    void TimerMIDI_Action();
    void pbStop_Action();
    void Canvas1_Paint();
    void btnUnGroup_Action();

    void AddMenuHandlers();
    void Event_Open();
    void Event_Close();
    bool Event_KeyDown(const QString& key);

    // Menu handlers.
    bool _FileOpen_Action();
    bool _FileSave_Action();
    bool _FileSaveAs_Action();
    bool _EditConfig_Action();
    bool _EditConfigMIDI_Action();
    bool _EditPatch_Action();
    bool _CuesGo_Action();
    bool _CuesRecord_Action();
    bool _CuesDelete_Action();
    bool _CuesExport_Action();
    bool _FadersLive_Action();
    bool _FadersBlind_Action();
    bool _FadersLabels_Action();
    bool _HelpAbout_Action();
    bool _HelpHelp_Action();

    // Console operations.
    void doBlind();
    void doLive();
    void loadNextCue();
    void doGo();
    void doCommand(const QString& key);
    void resetCmd();
    void goCue(double number);
    void doBlackout();
    void doAllOut();
    void doAllFull();
    void loadPrevCue();
    void doBack();
    void setTime(double seconds);
    void initSerialPort();
    void doExport();
    void doPause();
    void doUnGroup();
    void doSelectChan(int index);
    void drawLabel(int index);
    void doEditLabel(int index);
    void eraseLabel(int index);
    void drawLabels();
    void moveGroup(int m, int d);

    // Sets fader i to a level (its value is 100 - level).
    void setFaderLevel(int index, int level);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    WinMain();
    void createControls();
    // While set (see GroupHold), a fader change skips the group move but
    // otherwise runs as usual.
    bool loadingCue_ = false;
    // The fade timer's handler is never entered twice at once (a message box
    // opened from inside it runs a nested event loop).
    bool inTimer1_ = false;
    bool closed_ = false;
    void loadRowIntoBlind(int row, bool nextLabelWithNumber, bool loadFollow, bool suppressGroup);
    void makeBlindLive(bool suppressGroup);
    void resetCrossfader();
    friend class GroupHold;
};

// Shows a window and brings it to the front (creating it first if needed).
void showWindow(QWidget* w);

// Holds the fader group still while code moves faders to stored levels (a
// cue load, a mode switch, blackout): the group follows only faders that the
// operator moves.
class GroupHold {
public:
    explicit GroupHold(WinMain* w) : w_(w), was_(w->loadingCue_) { w_->loadingCue_ = true; }
    ~GroupHold() { w_->loadingCue_ = was_; }
    GroupHold(const GroupHold&) = delete;
    GroupHold& operator=(const GroupHold&) = delete;
private:
    WinMain* w_;
    bool was_;
};

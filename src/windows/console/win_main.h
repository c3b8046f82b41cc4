#pragma once
// The console window: 24 channel faders, crossfader, grand master, the mode,
// playback and blackout buttons, the cue and time displays, the command line
// and the output monitor lines, plus the serial port and the two timers.
#include "console/widgets.h"

#include <QLabel>
#include "platform/framework/texts.h"
#include <QMainWindow>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <array>
#include <functional>
#include "platform/framework/single_window.h"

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

class WinMain : public fw::SingleWindow<WinMain, QMainWindow> {
    Q_OBJECT
public:
    // instance() creates the window on first use and runs its Open handler.
    // Created hidden: the application shows it once it is opened. Its close
    // box is the console's shut-down (Event_Close); the window stays.
    static constexpr fw::Shown shown = fw::Shown::WhenAsked;
    static constexpr fw::CloseBox closeBox = fw::CloseBox::Stays;
    // Once it is deleted, the next use of instance() builds a new one.
    ~WinMain() override;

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
    QTimer* TimerSerial = nullptr;   // retries a lost DMX interface

    // Command line state.
    QString currentCommand;
    QString cmdParam;

    // Control event handlers.
    void Slider1_ValueChanged(int index);
    void Serial1_DataAvailable();
    void Serial1_DeviceLost();
    void Serial1_SpeedSwitched();
    void TimerSerial_Action();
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
    // Brings the interface on the open port to what the console shows: the
    // set-up unless it went out already, then the channel count and a frame
    // of the current levels. Nothing while a set-up is still on its way (it
    // is followed by them), or with no port open.
    void bringInterfaceUp();
    // The DMX setup window's Ok: a port that is not open is opened again (the
    // configured one, or after a loss the lost device by its name); a port
    // newly opened since the last Ok is brought up.
    void confirmSerialPort();
    // The DMX setup window opened the chosen port (or failed to).
    void serialPortChosen(bool opened);
    // The DMX interface vanished and has not come back yet.
    bool serialLost() const { return serialLost_; }
    // What the port status label lblUSB shows meanwhile.
    static QString serialLostText();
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

    // The fader load: shows the given levels (index = channel
    // 1..numChannels) on the faders, channel by channel. The fader group
    // holds still (see GroupHold). Every moved fader runs its change
    // handling; with Quiet it refreshes no output either. `store`, when
    // given, receives each channel's level just before its fader moves.
    enum class FaderLoad { Refresh, Quiet };
    void showLevels(const std::array<int, 513>& levels, FaderLoad how = FaderLoad::Refresh,
                    const std::function<void(int channel, int level)>& store = {});

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class fw::SingleWindow<WinMain, QMainWindow>;
    WinMain();
    void createControls();
    // While set (see GroupHold), a fader change does not move the fader
    // group; it still records its level and refreshes the live output (that
    // one is switched off by Module1::enableFaders).
    bool loadingCue_ = false;
    // The fade timer's handler is never entered twice at once (a message box
    // opened from inside it runs a nested event loop).
    bool inTimer1_ = false;
    bool closed_ = false;
    // The interface was lost and has not yet had its set-up, channel count
    // and frame again.
    bool serialLost_ = false;
    // The device the console waits for after a loss, by its name: the one
    // lost, or the one the operator chose since.
    QString lostPortPath_;
    // A port was opened by the DMX setup window (or its Ok) and has not been
    // brought up yet.
    bool newPortOpened_ = false;
    // The set-up on its way is followed by the channel count (sent with it)
    // and a frame of the levels of the moment.
    bool frameAfterSetUp_ = false;
    void sendSetUp(bool withState);
    // Opens the device awaited after a loss when it is in the list of ports
    // and brings it up; true when it opened.
    bool openLostPort();
    void loadRowIntoBlind(int row, bool nextLabelWithNumber, bool loadFollow, FaderLoad how);
    void makeBlindLive(FaderLoad how);
    void resetCrossfader();
    // Load Prev and Back: the row `steps` before the current one into
    // blind; false when there was none to load.
    bool loadEarlierCue(int steps);
    // Live and Blind: which level set the faders show and edit (1 live).
    void showMode(int mode);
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

/*
 * Builds the DMX console's main window, opens and shuts down the show session, and turns keys and
 * menu items into console operations. The constructor creates the controls through small factory
 * helpers and then binds the menu items. Event_Open comes afterwards: it sets the Module1
 * defaults, reads the settings and tries the serial port. Control signals and timer ticks are
 * wired to handler methods of WinMain, and a channel fader stores its value upside down, as 100
 * minus the level. Event_Close does its work once, offering to save a changed show and then
 * stopping the timers before it closes the port and the other windows.
 */
#include "console/win_main.h"

#include "console/menubar.h"
#include "console/win_about.h"
#include "console/win_help.h"
#include "cuelist/win_cuelist.h"
#include "cuelist/win_export.h"
#include "midi/midi.h"
#include "midi/win_config_midi.h"
#include "showdata/win_label_fader.h"
#include "cuelist/win_newcue.h"
#include "platform/framework/controls.h"
#include "platform/framework/dialogs.h"
#include "platform/framework/folders.h"
#include "platform/framework/fonts.h"
#include "platform/framework/texts.h"
#include "platform/framework/numtext.h"
#include "platform/serial/serialport.h"
#include "showdata/module1_routines.h"
#include "showdata/win_config.h"
#include "showdata/win_patch.h"

#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLayout>
#include <QDesktopServices>
#include <QPaintEvent>
#include <QPainter>
#include <QUrl>

namespace {
// Left edges of the level labels, indexed by fader from 0. The spacing is uneven (28, 29, 25, then
// 26 pixels), while the faders themselves stand an even 27 pixels apart. createControls reads 24
// entries from each of these tables; a left-out entry would be zero, which puts a label at the
// window's left edge or gives it no width.
const int kSliderLabelLeft[24] = {61, 89, 118, 143, 169, 197, 224, 252, 275, 301, 331, 355,
                                  383, 413, 439, 467, 491, 517, 548, 572, 600, 629, 655, 683};
const int kSliderLabelWidth[24] = {28, 28, 23, 26, 28, 28, 27, 26, 31, 34, 27, 34,
                                   32, 26, 27, 26, 31, 34, 27, 34, 32, 26, 27, 26};
const int kChanLabelLeft[24] = {64, 92, 118, 147, 174, 197, 227, 253, 281, 307, 333, 361,
                                387, 416, 443, 469, 497, 523, 550, 579, 604, 631, 658, 684};


// Works on a copy of the widget's palette, so its other colours stay. Labels draw their text with
// WindowText and push buttons with ButtonText, hence both roles. Without a colour group, setColor
// covers the active, inactive and disabled states alike.
void setTextColour(QWidget* w, QColor c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
}

// The parent owns the returned label and deletes it with its other children; the pointer a caller
// keeps is only for access.
TextLabel* makeLabel(QWidget* parent, const char* name, int x, int y, int w, int h,
                  const QString& text, QColor colour, int size,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* l = new TextLabel(text, parent);
    fw::PlaceLabel(l, name, {x, y, w, h}, fw::SystemFont(size), align);
    setTextColour(l, colour);
    return l;
}

QSlider* makeSlider(QWidget* parent, const QString& name, int x, int y, int w, int h,
                    int max, int value, int page)
{
    auto* s = new FaderSlider(Qt::Vertical, parent);
    s->setObjectName(name);
    s->setGeometry(x, y, w, h);
    // The range has to come before the value: a new slider runs from 0 to 99, so a start value of
    // 100 or 255 would be cut to 99. The value is also set before any caller connects
    // valueChanged, so building a fader runs no change handler.
    s->setRange(0, max);
    s->setValue(value);
    s->setSingleStep(1);
    s->setPageStep(page);
    // With tracking on, valueChanged is emitted all through a drag, not just when the mouse button
    // is released.
    s->setTracking(true);
    // The lowest value stands at the top: a channel fader is full at the top.
    s->setInvertedAppearance(true);
    // The wheel has to follow the turned scale: scrolling up now lowers the value, which moves the
    // handle up.
    s->setInvertedControls(true);
    // A fader never holds the keyboard: an arrow key tapped after a click
    // must not move a channel. Every key belongs to the command line.
    s->setFocusPolicy(Qt::NoFocus);
    return s;
}

QPushButton* makeButton(QWidget* parent, const char* name, int x, int y, int w, int h,
                        const QString& text, int size)
{
    QPushButton* b = fw::MakeButton(parent, name, {x, y, w, h}, text, fw::SystemFont(size));
    // No button takes the keyboard focus: the space bar is Go, and every
    // key belongs to the command line.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
} // namespace

void ClickLabel::mousePressEvent(QMouseEvent* event)
{
    // The callback decides who gets the press: true means it is dealt with and ends here, false or
    // no callback hands it on to the base label.
    if (onMouseDown && onMouseDown()) return;
    TextLabel::mousePressEvent(event);
}

LabelCanvas::LabelCanvas(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

// The flag and the region are valid only while onPaint runs, so drawing code called from it can
// tell a real paint from a call at another time and can limit itself to the exposed part. Qt lets
// a painter work on a widget only inside its paint event. Both are reset before returning.
void LabelCanvas::paintEvent(QPaintEvent* event)
{
    inPaint = true;
    paintRegion = event->region();
    if (onPaint) onPaint();
    paintRegion = QRegion();
    inPaint = false;
}

WinMain::~WinMain()
{
    // The timers and the port go first, so that nothing reaches the window
    // while its controls are taken down.
    Timer1->stop();
    TimerMIDI->stop();
    TimerSerial->stop();
    // The port is a child of this window and would be deleted by the base class anyway, but only
    // after WinMain's own members are gone. Deleting it here takes it off the parent's list of
    // children, so it is not deleted twice.
    delete Serial1;
    Serial1 = nullptr;
}

WinMain::WinMain()
{
    setObjectName(QStringLiteral("WinMain"));
    // Closing only hides the window. The object, its controls and the closed_ flag live on until
    // it is deleted explicitly.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // 1. the menu bar, before the window's own properties
    setMenuBar(MenuBar1::instance()->attachTo(this));
    // 2. the window
    setWindowTitle(QStringLiteral("tarvelin"));
    // The flags leave out the maximize button, as the controls have fixed positions and would gain
    // nothing from a larger window.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // Qt passes a tooltip request up to the parent when a control has no text of its own, so this
    // one also shows over such controls.
    setToolTip(QStringLiteral("Fade Time (seconds)"));
    // 3. the controls, then 4. the menu handlers; the Open handler follows
    // from instance() once every control exists.
    createControls();
    // The window has its final, fixed size before the Open handler runs (the
    // cue list window is placed by it).
    layout()->activate();
    AddMenuHandlers();
    fw::FitWindowTexts(this);
}

void WinMain::createControls()
{
    auto* ground = new QWidget(this);
    ground->setObjectName(QStringLiteral("ground"));
    ground->setFixedSize(883, 332);
    // A plain child widget does not paint its own background; without this the colour set in the
    // palette below would not appear.
    ground->setAutoFillBackground(true);
    QPalette pal = ground->palette();
    pal.setColor(QPalette::Window, QColor(41, 41, 83));
    ground->setPalette(pal);
    setCentralWidget(ground);
    // The window takes the size its content asks for, the 883 by 332 ground plus the menu bar, and
    // cannot be resized by the user.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    for (int i = 0; i < 24; ++i) {
        // Each fader is 32 pixels wide at a pitch of 27, so neighbours overlap by 5: fader 0
        // covers 66 to 97 and fader 1 starts at 93. The start value of 100 is the bottom of the
        // scale, level 0.
        auto* s = makeSlider(ground, QStringLiteral("Slider1_%1").arg(i), 66 + 27 * i, 35, 32, 233,
                             100, 100, 10);
        s->setAccessibleName(QStringLiteral("Chan %1").arg(i + 1));
        if (i < 4) s->setToolTip(QStringLiteral("Chan %1").arg(i + 1));
        Slider1[i] = s;
        // The index is captured by value, so each fader reports its own number. The direct
        // connection runs the handler inside setValue: when code moves a fader, the change has
        // been handled by the time setValue returns. Setting the value a fader already has emits
        // nothing.
        connect(s, &QSlider::valueChanged, this, [this, i] { Slider1_ValueChanged(i); },
                Qt::DirectConnection);
    }
    for (int i = 0; i < 24; ++i) {
        auto* l = makeLabel(ground, "", kSliderLabelLeft[i], 12, kSliderLabelWidth[i], 20,
                            QStringLiteral("0"), Qt::white, 11, Qt::AlignCenter);
        l->setObjectName(QStringLiteral("SliderLabel1_%1").arg(i));
        SliderLabel1[i] = l;
    }
    for (int i = 0; i < 24; ++i) {
        // Indexes run from 0 but channels are shown from 1: index 9 is the label "10", and a press
        // on it reports 9.
        auto* l = new ClickLabel(QString::number(i + 1), ground);
        l->setObjectName(QStringLiteral("chanLabel_%1").arg(i));
        l->setGeometry(kChanLabelLeft[i], 275, 25, 19);
        l->setFont(fw::SystemFont(0));
        l->setAlignment(Qt::AlignCenter);
        setTextColour(l, QColor(0, 160, 0));
        l->setToolTip(i == 9 ? QStringLiteral("Select/deslect fader 10")
                             : QStringLiteral("Select/deselect fader %1").arg(i + 1));
        l->onMouseDown = [this, i] { return chanLabel_MouseDown(i); };
        chanLabel[i] = l;
    }

    // The crossfader has 256 steps and starts at 255, the bottom of its travel.
    slXfader = makeSlider(ground, QStringLiteral("slXfader"), 735, 24, 33, 233, 255, 255, 20);
    slXfader->setAccessibleName(QStringLiteral("X Fader"));
    connect(slXfader, &QSlider::valueChanged, this, [this] { slXfader_ValueChanged(); },
            Qt::DirectConnection);
    StaticText4 = makeLabel(ground, "StaticText4", 726, 278, 46, 20, QStringLiteral("X Fader"),
                            Qt::white, 12, Qt::AlignCenter);
    // The grand master starts at 0, which is the top of its travel, unlike the channel faders,
    // which start at the bottom.
    slGrandMaster = makeSlider(ground, QStringLiteral("slGrandMaster"), 840, 24, 33, 233, 100, 0, 20);
    slGrandMaster->setAccessibleName(QStringLiteral("Grand Master"));
    connect(slGrandMaster, &QSlider::valueChanged, this, [this] { slGrandMaster_ValueChanged(); },
            Qt::DirectConnection);
    // Two lines; Qt breaks a label's lines at "\n".
    StaticText3 = makeLabel(ground, "StaticText3", 819, 270, 64, 42,
                            QStringLiteral("Grand \nMaster"), Qt::white, 12, Qt::AlignCenter);

    pbAllFull = makeButton(ground, "pbAllFull", 8, 35, 49, 19, QStringLiteral("Full"), 0);
    connect(pbAllFull, &QPushButton::clicked, this, [this] { pbAllFull_Action(); });
    pbLive = makeButton(ground, "pbLive", 8, 90, 52, 25, QStringLiteral("Live"), 0);
    {
        // font() gives a reference that cannot be changed in place, so a copy is altered and set
        // back. The underline agrees with the starting text of lblLiveBlind and with the
        // FadersLive item that Event_Open checks.
        QFont f = pbLive->font();
        f.setUnderline(true);
        pbLive->setFont(f);
    }
    connect(pbLive, &QPushButton::clicked, this, [this] { pbLive_Action(); });
    lblLiveBlind = makeLabel(ground, "lblLiveBlind", 18, 123, 41, 19, QStringLiteral("Live"),
                             QColor(0, 255, 255), 14);
    pbBlind = makeButton(ground, "pbBlind", 8, 148, 52, 25, QStringLiteral("Blind"), 0);
    connect(pbBlind, &QPushButton::clicked, this, [this] { pbBlind_Action(); });
    pbAllOut = makeButton(ground, "pbAllOut", 8, 250, 48, 16, QStringLiteral("Out"), 0);
    connect(pbAllOut, &QPushButton::clicked, this, [this] { pbAllOut_Action(); });
    pbBlackout = makeButton(ground, "pbBlackout", 797, 304, 76, 22, QStringLiteral("Blackout"), 12);
    connect(pbBlackout, &QPushButton::clicked, this, [this] { pbBlackout_Action(); });
    lblNextCue = makeLabel(ground, "lblNextCue", 721, 4, 152, 14, QStringLiteral("Next Cue"),
                           QColor(255, 153, 0), 11);
    pbLoadNext = makeButton(ground, "pbLoadNext", 766, 22, 67, 23, QStringLiteral("Load Next"), 11);
    connect(pbLoadNext, &QPushButton::clicked, this, [this] { pbLoadNext_Action(); });
    pbLoadPrev = makeButton(ground, "pbLoadPrev", 766, 54, 67, 23, QStringLiteral("Load Prev"), 11);
    connect(pbLoadPrev, &QPushButton::clicked, this, [this] { pbLoadPrev_Action(); });
    pbBack = makeButton(ground, "pbBack", 765, 132, 67, 26, QStringLiteral("Back"), 11);
    connect(pbBack, &QPushButton::clicked, this, [this] { pbBack_Action(); });
    pbStop = makeButton(ground, "pbStop", 765, 170, 67, 26, QStringLiteral("Pause"), 11);
    pbStop->setToolTip(QStringLiteral("Pause or Stop fade"));
    connect(pbStop, &QPushButton::clicked, this, [this] { pbStop_Action(); });
    lblFollow = makeLabel(ground, "lblFollow", 765, 195, 37, 20, QStringLiteral("Follow:"),
                          Qt::white, 10, Qt::AlignRight | Qt::AlignVCenter);
    lblFollowTime = makeLabel(ground, "lblFollowTime", 803, 196, 25, 20, QStringLiteral("0"),
                              QColor(128, 255, 255), 0, Qt::AlignRight | Qt::AlignVCenter);
    lblFadeTime = makeLabel(ground, "lblFadeTime", 769, 212, 50, 21, QStringLiteral("0"),
                            QColor(255, 130, 75), 14, Qt::AlignRight | Qt::AlignVCenter);
    pbGo = makeButton(ground, "pbGo", 766, 231, 67, 26, QStringLiteral("Go"), 14);
    connect(pbGo, &QPushButton::clicked, this, [this] { pbGo_Action(); });
    lblCurrCue = makeLabel(ground, "lblCurrCue", 721, 261, 152, 14, QStringLiteral("Current Cue"),
                           QColor(255, 243, 4), 11);
    lblOutput = makeLabel(ground, "lblOutput", 8, -2, 379, 20, QStringLiteral("DMX output"),
                          Qt::black, 12);
    lblUSB = makeLabel(ground, "lblUSB", 399, -2, 302, 20, QStringLiteral("USB output"),
                       QColor(60, 0, 65), 12);
    // The lines that change on every frame of a fade repaint their text's
    // rows only, not the controls they overlap.
    for (TextLabel* l : {lblOutput, lblUSB, lblFadeTime, lblFollowTime}) l->keepRepaintsToInk();
    lblCommand = makeLabel(ground, "lblCommand", 8, 295, 745, 17, QStringLiteral("command line"),
                           Qt::white, 11);
    lblLastCmd = makeLabel(ground, "lblLastCmd", 8, 310, 757, 17, QStringLiteral("last command"),
                           QColor(128, 128, 255), 11);

    // The port is only created and wired here. It is opened in Event_Open, once the settings have
    // been read and the port number is known to be in the list.
    Serial1 = new serial::SerialPort(this);
    Serial1->setObjectName(QStringLiteral("Serial1"));
    Serial1->SetSpeedSetting(8);
    connect(Serial1, &serial::SerialPort::DataAvailable, this, [this] { Serial1_DataAvailable(); });
    connect(Serial1, &serial::SerialPort::DeviceLost, this, [this] { Serial1_DeviceLost(); });
    connect(Serial1, &serial::SerialPort::SpeedSwitched, this, [this] { Serial1_SpeedSwitched(); });

    // This timer and the two below are given their intervals and handlers but are not started
    // here, so no tick can arrive while controls are still being created.
    TimerSerial = new QTimer(this);
    TimerSerial->setObjectName(QStringLiteral("TimerSerial"));
    TimerSerial->setInterval(1000);
    connect(TimerSerial, &QTimer::timeout, this, [this] { TimerSerial_Action(); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The default coarse type may drift by about 5 percent; the precise type aims at millisecond
    // accuracy, which keeps a tick of 15 ms (about 66 a second) even.
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(15);
    Timer1->setSingleShot(false);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Action(); });

    TimerMIDI = new QTimer(this);
    TimerMIDI->setObjectName(QStringLiteral("TimerMIDI"));
    TimerMIDI->setInterval(10);
    connect(TimerMIDI, &QTimer::timeout, this, [this] { TimerMIDI_Action(); });

    // Of sibling widgets the one created later lies on top, so the canvas must be created after
    // the faders for its drawing to appear over them.
    Canvas1 = new LabelCanvas(ground);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setGeometry(61, 35, 651, 228);
    Canvas1->onPaint = [this] { Canvas1_Paint(); };

    btnUnGroup = makeButton(ground, "btnUnGroup", 5, 276, 63, 20, QStringLiteral("UnGroup"), 0);
    btnUnGroup->setToolTip(QStringLiteral("Deselect all faders"));
    connect(btnUnGroup, &QPushButton::clicked, this, [this] { btnUnGroup_Action(); });
}

void WinMain::AddMenuHandlers()
{
    // Each handler is tied to its menu item by the item's name, so a name changed here has to be
    // changed in the menu bar too. The bar was attached at the start of the constructor.
    auto* bar = MenuBar1::instance();
    bar->bind(this, QStringLiteral("EditConfig"), [this] { return _EditConfig_Action(); });
    bar->bind(this, QStringLiteral("FileOpen"), [this] { return _FileOpen_Action(); });
    bar->bind(this, QStringLiteral("FileSave"), [this] { return _FileSave_Action(); });
    bar->bind(this, QStringLiteral("CuesRecord"), [this] { return _CuesRecord_Action(); });
    bar->bind(this, QStringLiteral("FadersLive"), [this] { return _FadersLive_Action(); });
    bar->bind(this, QStringLiteral("FadersBlind"), [this] { return _FadersBlind_Action(); });
    bar->bind(this, QStringLiteral("FileSaveAs"), [this] { return _FileSaveAs_Action(); });
    bar->bind(this, QStringLiteral("HelpAbout"), [this] { return _HelpAbout_Action(); });
    bar->bind(this, QStringLiteral("HelpHelp"), [this] { return _HelpHelp_Action(); });
    bar->bind(this, QStringLiteral("CuesGo"), [this] { return _CuesGo_Action(); });
    bar->bind(this, QStringLiteral("EditConfigMIDI"), [this] { return _EditConfigMIDI_Action(); });
    bar->bind(this, QStringLiteral("CuesDelete"), [this] { return _CuesDelete_Action(); });
    bar->bind(this, QStringLiteral("CuesExport"), [this] { return _CuesExport_Action(); });
    bar->bind(this, QStringLiteral("FadersLabels"), [this] { return _FadersLabels_Action(); });
    bar->bind(this, QStringLiteral("EditPatch"), [this] { return _EditPatch_Action(); });
}

// The order matters: defaults first, then readConfig, then the steps that use currentPortNumber
// and MIDIenabled. A port that cannot be used does not stop the start; the remaining steps still
// run.
void WinMain::Event_Open()
{
    Module1::numChannels = 24;
    Module1::MIDIdict.clear();
    if (auto* live = MenuBar1::instance()->item(QStringLiteral("FadersLive"))) live->setChecked(true);
    // Derived from numChannels, so it has to follow that assignment. The loop below then patches
    // one to one, counting from 1: patch[1] is "1" and patch[24] is "24".
    Module1::topDMXchannel = Module1::numChannels;
    for (int i = 1; i <= Module1::numChannels; ++i) Module1::patch[i] = QString::number(i);
    Module1::currentShowFilename = QStringLiteral("default.shw");
    Module1::currentShowPath = QDir(fw::ProgramFolder()).absoluteFilePath(QStringLiteral("default.shw"));
    Module1::readConfig();

    // The DMX setup window is created hidden; it lists the system's ports.
    winConfig::instance()->hide();

    // The count is made signed so that the test below also works with no ports: 0 - 1 gives -1,
    // any number from 0 up is greater, and the setup window is shown. With two ports, 0 and 1 are
    // accepted.
    const int ports = static_cast<int>(serial::SystemPorts().size());
    if (Module1::currentPortNumber < 0 || Module1::currentPortNumber > ports - 1) {
        winConfig::instance()->show();
    } else {
        Serial1->SetPortIndex(Module1::currentPortNumber);
        Serial1->Close();
        // initSerialPort runs only on a port that really opened. On failure the operator is told
        // and the console carries on without it.
        if (Serial1->Open()) {
            initSerialPort();
        } else {
            fw::MsgBox(QStringLiteral("Port  ") + QString::number(Module1::currentPortNumber) +
                       QStringLiteral(" could not be opened"));
        }
    }

    if (Module1::MIDIenabled) MIDI::initMIDI();
    WinCueList::instance()->show();
}

void WinMain::Event_Close()
{
    if (closed_) return;
    // Set before the question is asked, because a message box runs its own event loop: a second
    // close request arriving meanwhile returns at the check above instead of asking again. Nothing
    // here clears the flag.
    closed_ = true;
    // The show runs on while the operator answers; the timers stop only
    // once the shut-down really goes on.
    if (Module1::showChanged &&
        fw::MsgBox(QStringLiteral("Save Show?"), fw::MsgButtons::OkCancel, QStringLiteral("Save Show")) ==
            fw::MsgResult::Ok) {
        // The close cannot be stopped: when the save fails, the operator
        // gets one chance to put the show somewhere else.
        if (!Module1::writeShow(Module1::currentShowPath)) Module1::writeShow();
    }
    // The timers stop before the port is closed below, so no later tick finds it already shut. A
    // Cancel in the question skips the save but not the shut-down.
    Timer1->stop();
    TimerMIDI->stop();
    TimerSerial->stop();
    // The last chance to keep the settings of the run: a failure is told.
    if (!Module1::writeConfig())
        fw::MsgBox(QStringLiteral("Cant save configuration file: ") + Module1::configFilePath());
    Serial1->Close();
    // instance() would create a window that was never opened and run its Open handler, so each one
    // is tested with exists() first.
    if (winLabelFader::exists()) winLabelFader::instance()->close();
    if (WinConfigMIDI::exists()) WinConfigMIDI::instance()->close();
    if (winConfig::exists()) winConfig::instance()->close();
    if (WinPatch::exists()) WinPatch::instance()->close();
    if (winExport::exists()) winExport::instance()->close();
    if (WinHelp::exists()) WinHelp::instance()->close();
    if (WinAbout::exists()) WinAbout::instance()->close();
    if (winNewCue::exists()) winNewCue::instance()->close();
    if (WinCueList::exists()) WinCueList::instance()->shutDown();
}

void WinMain::closeEvent(QCloseEvent* event)
{
    // The event is accepted whatever happened in Event_Close, so the window closes even when
    // saving the show or the settings failed.
    Event_Close();
    event->accept();
}

bool WinMain::event(QEvent* event)
{
    // Tab and Backtab are keys of the command line, not focus moves.
    if (event->type() == QEvent::KeyPress) {
        // This has to happen before the base class sees the event, since QWidget::event uses Tab
        // and Backtab to move the focus. Returning true marks the key as handled.
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return QMainWindow::event(event);
}

void WinMain::keyPressEvent(QKeyEvent* event)
{
    // A modifier pressed on its own is no key; every other key reaches the
    // command line, also those that carry no text (arrows, function keys).
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_unknown:
        QMainWindow::keyPressEvent(event);
        return;
    default:
        break;
    }
    // An accepted key goes no further. The faders and buttons refuse the keyboard focus, which is
    // why key presses arrive at the window itself.
    if (Event_KeyDown(event->text())) event->accept();
    else QMainWindow::keyPressEvent(event);
}

bool WinMain::Event_KeyDown(const QString& key)
{
    doCommand(key);
    return true;
}

void WinMain::Canvas1_Paint() { drawLabels(); }

void showWindow(QWidget* w)
{
    // show() does nothing for a window that is already visible, perhaps behind others; raise() and
    // activateWindow() bring it forward and give it the keyboard.
    w->show();
    w->raise();
    w->activateWindow();
}

void WinMain::setFaderLevel(int index, int level)
{
    // The index is the array position, so channel 1 is index 0; an index outside 0 to 23 is
    // ignored.
    if (index < 0 || index >= 24) return;
    // Level 70 becomes value 30. The slider limits the result to its range, so a level of 120
    // gives -20 and ends at 0, which is full. A changed value runs Slider1_ValueChanged before
    // this returns; a caller that wants the fader group to stay put holds a GroupHold around the
    // call.
    Slider1[index]->setValue(100 - level);
}

// --- menu handlers -------------------------------------------------------

bool WinMain::_FileOpen_Action()
{
    Module1::readShow();
    return false;
}
bool WinMain::_FileSave_Action()
{
    // Save passes the current path, while Save As below calls writeShow without one.
    Module1::writeShow(Module1::currentShowPath);
    return false;
}
bool WinMain::_FileSaveAs_Action()
{
    Module1::writeShow();
    return false;
}
bool WinMain::_EditConfig_Action()
{
    showWindow(winConfig::instance());
    return false;
}
bool WinMain::_EditConfigMIDI_Action()
{
    showWindow(WinConfigMIDI::instance());
    return false;
}
bool WinMain::_EditPatch_Action()
{
    showWindow(WinPatch::instance());
    return false;
}
bool WinMain::_CuesGo_Action()
{
    doGo();
    return false;
}
bool WinMain::_CuesRecord_Action()
{
    WinCueList::instance()->recordCue(0);
    return false;
}
bool WinMain::_CuesDelete_Action()
{
    WinCueList::instance()->deleteCue();
    return true;
}
bool WinMain::_CuesExport_Action()
{
    doExport();
    return false;
}
bool WinMain::_FadersLive_Action()
{
    doLive();
    return false;
}
bool WinMain::_FadersBlind_Action()
{
    doBlind();
    return false;
}
bool WinMain::_FadersLabels_Action()
{
    showWindow(winLabelFader::instance());
    return false;
}
bool WinMain::_HelpAbout_Action()
{
    showWindow(WinAbout::instance());
    return false;
}
bool WinMain::_HelpHelp_Action()
{
    // The help page opens in the system's browser.
    const QString page = QDir(fw::ProgramFolder()).absoluteFilePath(QStringLiteral("tarvelinHelp.htm"));
    // The path is built here from the program folder, so a folder set through
    // WinHelp::setHelpFolder applies to the WinHelp window and not to this page.
    QDesktopServices::openUrl(QUrl::fromLocalFile(page));
    return false;
}

// instance() builds the export window on first use; later calls bring the same one forward for as
// long as it exists.
void WinMain::doExport() { showWindow(winExport::instance()); }

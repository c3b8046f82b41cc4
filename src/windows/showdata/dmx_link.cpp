// The link to the DMX interface: the one-time set-up, the channel count and
// the interface's replies.
#include "console/win_main.h"
#include "model/frame.h"
#include "platform/serial/serialport.h"
#include "showdata/module1_routines.h"
#include "showdata/win_config.h"
#include "showdata/win_patch.h"

#include <QPlainTextEdit>
#include <algorithm>

void WinMain::initSerialPort()
{
    if (Module1::serialPortInitialized) return;
    // The set-up only counts once it really went out through an open port,
    // and it is asked for once at a time.
    if (!Serial1->IsOpen() || Serial1->SwitchPending()) return;
    sendSetUp(false);
}

void WinMain::sendSetUp(bool withState)
{
    // "B 3" leaves at the interface's first speed. A frame still waiting
    // would go ahead of it; it is dropped, and the console's levels follow
    // the set-up where the interface is to get them.
    Serial1->DropWaitingFrames();
    Serial1->Write(QByteArrayLiteral("B 3"));
    QList<QByteArray> then{QByteArrayLiteral("*")};
    if (withState) then << Module1::channelCountCommand(Module1::topDMXchannel);
    frameAfterSetUp_ = withState;
    // The switch waits until "B 3" has had its time on the line, however
    // long that takes; what the console sends meanwhile follows "*".
    Serial1->SwitchSpeedWhenSent(13, then);
}

void WinMain::bringInterfaceUp()
{
    if (!Serial1->IsOpen()) return;
    newPortOpened_ = false;
    if (Serial1->SwitchPending()) return;
    if (!Module1::serialPortInitialized) {
        sendSetUp(true);
        return;
    }
    Serial1->Write(Module1::channelCountCommand(Module1::topDMXchannel));
    serialLost_ = false;
    Module1::updateLevels();
}

void WinMain::Serial1_SpeedSwitched()
{
    if (Serial1->SpeedSetting() != 13) return;
    Module1::serialPortInitialized = true;
    if (frameAfterSetUp_) {
        frameAfterSetUp_ = false;
        // The set-up and the count are out: the levels of the moment follow,
        // without a touch, and the console no longer says it is lost.
        serialLost_ = false;
        Module1::updateLevels();
    }
}

QString WinMain::serialLostText()
{
    return QStringLiteral("DMX interface lost - retrying");
}

void WinMain::Serial1_DeviceLost()
{
    // A re-powered interface is back at its first speed and has forgotten
    // its channel count: whatever opens a port now is followed by the whole
    // set-up again. The port's index may now name another device, so the
    // lost one is awaited by its name.
    Module1::serialPortInitialized = false;
    frameAfterSetUp_ = false;
    newPortOpened_ = false;
    serialLost_ = true;
    lostPortPath_ = Serial1->DevicePath();
    Serial1->SetSpeedSetting(8);
    lblUSB->setText(serialLostText());
    if (!closed_) TimerSerial->start();
}

void WinMain::TimerSerial_Action()
{
    if (closed_ || !serialLost_ || Serial1->IsOpen()) {
        // Back, or another port was opened meanwhile: its set-up is on its way.
        TimerSerial->stop();
        return;
    }
    openLostPort();
}

bool WinMain::openLostPort()
{
    const int index = lostPortPath_.isEmpty() ? -1 : int(serial::SystemPorts().indexOf(lostPortPath_));
    if (index < 0) return false;
    Serial1->SetPortIndex(index);
    if (!Serial1->Open()) return false;
    // The index it has now is the one the configuration keeps.
    Module1::currentPortNumber = index;
    TimerSerial->stop();
    bringInterfaceUp();
    return true;
}

void WinMain::serialPortChosen(bool opened)
{
    if (serialLost_) {
        // The operator's choice is the device to wait for from now on.
        lostPortPath_ = Serial1->PortPath();
        if (opened) {
            TimerSerial->stop();
            bringInterfaceUp();
        }
        return;
    }
    newPortOpened_ = opened;
}

void WinMain::confirmSerialPort()
{
    if (!Serial1->IsOpen()) {
        if (serialLost_) {
            openLostPort();
            return;
        }
        const int index = Module1::currentPortNumber;
        if (index < 0 || index >= serial::SystemPorts().size()) return;
        Serial1->SetPortIndex(index);
        if (!Serial1->Open()) return;
        newPortOpened_ = true;
    }
    if (newPortOpened_ || !Module1::serialPortInitialized) bringInterfaceUp();
}

void WinMain::Serial1_DataAvailable()
{
    const QByteArray data = Serial1->ReadAll();
    winConfig::instance()->txtResults->setPlainText(QString::fromLatin1(data));
}

namespace Module1 {

void setTopDMX(int n)
{
    n = std::clamp(n, 0, 512);
    topDMXchannel = n;
    WinPatch::instance()->lblTopDMX->setText(QString::number(n));
    WinMain::instance()->Serial1->Write(channelCountCommand(n));
}

} // namespace Module1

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
    // "B 3" leaves at the interface's first speed. A frame still waiting
    // would go ahead of it; a full frame follows the set-up anyway.
    Serial1->DropWaitingFrames();
    Serial1->Write(QByteArrayLiteral("B 3"));
    QList<QByteArray> then{QByteArrayLiteral("*")};
    if (setUpAgain_) then << Module1::channelCountCommand(Module1::topDMXchannel);
    // The switch waits until "B 3" has had its time on the line, however
    // long that takes; what the console sends meanwhile follows "*".
    Serial1->SwitchSpeedWhenSent(13, then);
}

void WinMain::Serial1_SpeedSwitched()
{
    if (Serial1->SpeedSetting() != 13) return;
    Module1::serialPortInitialized = true;
    if (setUpAgain_) {
        setUpAgain_ = false;
        // Back at the levels of the moment, without a touch.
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
    // its channel count: when it returns, it gets the whole set-up again.
    Module1::serialPortInitialized = false;
    setUpAgain_ = true;
    serialLost_ = true;
    Serial1->SetSpeedSetting(8);
    lblUSB->setText(serialLostText());
    if (!closed_) TimerSerial->start();
}

void WinMain::TimerSerial_Action()
{
    if (closed_ || !serialLost_) {
        TimerSerial->stop();
        return;
    }
    if (Serial1->IsOpen()) {
        // The operator chose a port meanwhile; its set-up waits for Ok.
        endRetrying();
        return;
    }
    if (!Serial1->Open()) return;
    endRetrying();
    initSerialPort();
}

bool WinMain::reopenSerialPort()
{
    if (Serial1->IsOpen()) return true;
    const int index = Module1::currentPortNumber;
    if (index < 0 || index >= serial::SystemPorts().size()) return false;
    Serial1->SetPortIndex(index);
    if (!Serial1->Open()) return false;
    endRetrying();
    return true;
}

void WinMain::endRetrying()
{
    serialLost_ = false;
    TimerSerial->stop();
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

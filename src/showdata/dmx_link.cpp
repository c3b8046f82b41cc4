// The link to the DMX interface: the one-time set-up, the channel count and
// the interface's replies.
#include "console/win_main.h"
#include "platform/framework/numtext.h"
#include "platform/serial/serialport.h"
#include "showdata/module1.h"
#include "showdata/win_config.h"
#include "showdata/win_patch.h"

#include <QPlainTextEdit>
#include <algorithm>

void WinMain::initSerialPort()
{
    if (Module1::serialPortInitialized) return;
    // The set-up only counts once it really went out through an open port.
    if (!Serial1->IsOpen()) return;
    Serial1->Write(QByteArrayLiteral("B 3"));
    Serial1->Drain();
    Serial1->SetSpeedSetting(13);
    Serial1->Write(QByteArrayLiteral("*"));
    if (Serial1->IsOpen()) Module1::serialPortInitialized = true;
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
    WinMain::instance()->Serial1->Write(QByteArrayLiteral("N ") + fw::Hex(n).toLatin1() +
                                        QByteArrayLiteral(" 20\r"));
}

} // namespace Module1

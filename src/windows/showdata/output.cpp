// The output frame on the console: computed from the levels, the crossfader
// and the grand master, sent to the interface and shown on the monitor lines.
#include "console/win_main.h"
#include "model/frame.h"
#include "platform/serial/serialport.h"
#include "showdata/module1_routines.h"

#include <algorithm>

namespace Module1 {

void updateLevels()
{
    WinMain* w = WinMain::instance();
    computeFrame(w->slGrandMaster->value(), w->slXfader->value());
    sendDMX();
}

void sendDMX()
{
    WinMain* w = WinMain::instance();
    const int top = std::clamp(topDMXchannel, 0, 512);
    const QByteArray cmd = frameCommand(DMXdata, top);
    w->Serial1->WriteFrame(cmd);
    w->lblOutput->setText(monitorText(DMXdata, top));
    // While the interface is lost nothing goes out, and the label says so.
    w->lblUSB->setText(w->serialLost() ? WinMain::serialLostText() : QString::fromLatin1(cmd));
}

} // namespace Module1

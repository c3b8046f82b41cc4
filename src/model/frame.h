#pragma once
// The output frame, computed from the console state without any window.
#include <QByteArray>
#include <QString>
#include <array>

namespace Module1 {

// Mixes the live and blind levels by the crossfader (0..255) and scales them
// by the grand master (0..100) into `DMXdata`, at every address of each
// channel's patch.
void computeFrame(int grandMaster, int crossfader);

// The frame's write command for addresses 1..top: "W 0 " + hex values each
// followed by a blank + CR. Values are clamped to 0..255.
QByteArray frameCommand(const std::array<int, 513>& data, int top);

// The channel count command for a frame of n addresses: "N " + hex n + " 20" + CR.
QByteArray channelCountCommand(int n);

// The output monitor's line for addresses 1..top: a blank and the decimal
// value of each.
QString monitorText(const std::array<int, 513>& data, int top);

} // namespace Module1

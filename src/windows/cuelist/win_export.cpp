/*
 * Copies a run of cue rows to preset pages on the DMX interface through the console's serial port.
 * pbCopy_Action does the work in one pass: it checks the preset, both cue numbers, the room left
 * and the port, and a failed check puts its message in lblMsg and returns before anything is sent.
 * The two cue numbers are turned into row indexes, so the range is the rows between them in list
 * order. Each cue then becomes two write commands, one for its levels and one for its fade time.
 */
#include "cuelist/win_export.h"

#include "console/win_main.h"
#include "cuelist/win_cuelist.h"
#include "platform/framework/controls.h"
#include "platform/framework/fonts.h"
#include "platform/framework/texts.h"
#include "platform/framework/listbox.h"
#include "platform/framework/numtext.h"
#include "platform/serial/serialport.h"
#include "model/cue_row.h"
#include "showdata/module1_routines.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {
constexpr int kFirstPreset = 1;
constexpr int kLastPreset = 127;
// Preset q occupies the 512 bytes from q * 512, so preset 1 starts at 200 hex and the first page,
// 0 to 1FF, is not written here.
constexpr int kPageSize = 512;
// Offsets count from 0 while channels count from 1, which puts channel 512 at offset 511.
constexpr int kFadeByte = kPageSize - 1;   // channel 512 of a preset
// Channel 511 lands at offset 510, the last one free for a level. In a show with 512 channels the
// level of channel 512 is not exported, as the fade time takes its byte.
constexpr int kMaxChannels = kFadeByte;    // levels never reach the fade byte

QLabel* makeText(QWidget* parent, const char* name, const QRect& geometry, const QString& text,
                 Qt::Alignment alignment, bool multiLine)
{
    fw::Label* l = fw::MakeLabel(parent, name, geometry, text, fw::SystemFont(0), alignment);
    l->setWordWrap(multiLine);
    return l;
}

QLineEdit* makeField(QWidget* parent, const char* name, const QRect& geometry, const QString& label)
{
    QLineEdit* f = fw::MakeField(parent, name, geometry, QStringLiteral("1"), label, fw::SystemFont(0));
    QPalette pal = f->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    f->setPalette(pal);
    return f;
}

// Two hexadecimal digits, with a leading zero below 10h ("01" .. "7F").
QString hex2(int value)
{
    const QString h = fw::Hex(value);
    return h.size() < 2 ? QStringLiteral("0") + h : h;
}
} // namespace

winExport::winExport()
    : SingleWindow(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("winExport"));
    setWindowTitle(QStringLiteral("Export Cues"));
    setFixedSize(232, 200);
    createControls();
    fw::FitWindowTexts(this);
}

void winExport::createControls()
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    StaticText1 = makeText(this, "StaticText1", {13, 8, 206, 38},
                           QStringLiteral("Copy cues to 7730-K presets with fade time stored in channel 512"),
                           Qt::AlignLeft | Qt::AlignTop, true);
    StaticText2 = makeText(this, "StaticText2", {20, 51, 124, 20}, QStringLiteral("Starting Cue number:"), right,
                           false);
    txtFirstCue = makeField(this, "txtFirstCue", {156, 52, 56, 19}, QStringLiteral("Starting Cue number:"));
    StaticText3 = makeText(this, "StaticText3", {20, 75, 124, 20}, QStringLiteral("Last Cue number:"), right,
                           false);
    txtLastCue = makeField(this, "txtLastCue", {156, 76, 56, 19}, QStringLiteral("Last Cue number:"));
    StaticText4 = makeText(this, "StaticText4", {20, 101, 124, 33},
                           QStringLiteral("Starting Preset number (decimal):"), right, true);
    txtPreset = makeField(this, "txtPreset", {156, 112, 37, 19}, QStringLiteral("Starting Preset number (decimal):"));
    lblMsg = makeText(this, "lblMsg", {20, 132, 192, 20}, QString(), Qt::AlignLeft | Qt::AlignVCenter, false);
    QPalette pal = lblMsg->palette();
    pal.setColor(QPalette::WindowText, QColor(128, 0, 64));
    lblMsg->setPalette(pal);

    pbCopy = new QPushButton(QStringLiteral("Copy"), this);
    pbCopy->setObjectName(QStringLiteral("pbCopy"));
    pbCopy->setGeometry(132, 158, 80, 22);
    pbCopy->setFont(fw::SystemFont(0));
    pbCopy->setAutoDefault(false);
    pbCopy->setDefault(false);
    connect(pbCopy, &QPushButton::clicked, this, [this] { pbCopy_Action(); });
}

void winExport::Event_Open()
{
    // With no cues there is no last one: the field keeps its "1".
    const fw::ListBox* cues = WinCueList::instance()->ListBox1;
    // Takes the number text of the bottom row exactly as the cell holds it, which is the form
    // cueExist needs to find it again.
    if (cues->ListCount() > 0) txtLastCue->setText(cues->Cell(cues->ListCount() - 1, cuerow::kCueNumber));
}

int winExport::cueExist(const QString& number) const
{
    // Written as a negated test so that a NaN would be refused as well. Text that passes must
    // still match a row's number character for character in findCue.
    if (!(fw::Val(number) > 0)) return -1;
    return WinCueList::instance()->findCue(number);
}

// Clamps before scaling: "50" gives 127.5 and so 128, "1" gives 2.55 and so 3, and "120" counts as
// 100 and gives 255.
int winExport::levelByte(const QString& cell)
{
    const double level = std::clamp(fw::Val(cell), 0.0, 100.0);
    return std::clamp(fw::RoundHalfAway(level / 100 * 255), 0, 255);
}

// No scaling, one unit per second: "2.5" becomes 3, and "300" is held at 255.
int winExport::fadeByte(const QString& cell) { return std::clamp(fw::RoundHalfAway(fw::Val(cell)), 0, 255); }

void winExport::pbCopy_Action()
{
    // A cue cell still being typed into is exported as typed.
    WinCueList::instance()->commitEdit();
    const int p = fw::CInt(fw::Val(txtPreset->text()));
    if (p < kFirstPreset) {
        lblMsg->setText(QStringLiteral("preset cannot be less than 1"));
        return;
    }
    if (p > kLastPreset) {
        lblMsg->setText(QStringLiteral("preset cannot be greater than 127"));
        return;
    }
    // A row index, not a cue number; the range checks and the copy loop below work on rows.
    const int first = cueExist(txtFirstCue->text());
    if (first < 0) {
        lblMsg->setText(QStringLiteral("Start Cue ") + txtFirstCue->text() + QStringLiteral(" doesn't exist"));
        return;
    }
    const int last = cueExist(txtLastCue->text());
    if (last < 0) {
        lblMsg->setText(QStringLiteral("Last Cue ") + txtLastCue->text() + QStringLiteral(" doesn't exist"));
        return;
    }
    // Compares row positions. The same cue in both fields passes and gives a count of 1.
    if (last < first) {
        lblMsg->setText(QStringLiteral("Last Cue  must be greater than First Cue"));
        return;
    }
    const int count = last - first + 1;
    // Presets p to 127 are available, p included: starting at 120 leaves 8, so 9 cues are refused
    // with "error: only 8 presets for 9 cues". This check is what keeps q within 127 in the loop.
    if (kLastPreset + 1 - p < count) {
        lblMsg->setText(QStringLiteral("error: only ") + QString::number(kLastPreset + 1 - p) +
                        QStringLiteral(" presets for ") + QString::number(count) + QStringLiteral(" cues"));
        return;
    }

    WinMain* console = WinMain::instance();
    serial::SerialPort* port = console->Serial1;
    // Without an open port (none could be opened, or the interface is lost)
    // nothing would reach the interface: nothing is sent, and the message
    // line says so instead of claiming a copy.
    if (!port->IsOpen() || console->serialLost()) {
        lblMsg->setText(QStringLiteral("DMX interface is not connected"));
        return;
    }

    lblMsg->setText(QStringLiteral("Copying cues to 7730-K"));
    const fw::ListBox* cues = WinCueList::instance()->ListBox1;
    const int channels = std::clamp(Module1::numChannels, 0, kMaxChannels);
    // Advances with the row index: rows 2 to 4 starting at preset 10 fill presets 10, 11 and 12.
    int q = p;
    for (int r = first; r <= last; ++r) {
        // From here on q is 1..127, so every address lies inside the
        // interface's 64 KiB: the last, 127 * 512 + 511, is FFFF.
        QByteArray levels = "W " + fw::Hex(q * kPageSize).toLatin1() + ' ';
        // Appends one hexadecimal value per channel, without leading zeros. Levels 100, 50 and 0
        // for preset 1 make the command "W 200 FF 80 0 " closed by a carriage return.
        for (int i = 1; i <= channels; ++i)
            levels += fw::Hex(levelByte(cues->Cell(r, cuerow::levelColumn(i)))).toLatin1() + ' ';
        levels += '\r';
        port->Write(levels);
        // A command of its own, because the fade byte sits at the end of the page and not right
        // after the last level sent. For preset 1 and 5 seconds it is "W 3FF 5".
        port->Write("W " + fw::Hex(q * kPageSize + kFadeByte).toLatin1() + ' ' +
                    fw::Hex(fadeByte(cues->Cell(r, cuerow::kCueTime))).toLatin1() + '\r');
        lblMsg->setText(cues->Cell(r, cuerow::kCueNumber) + QStringLiteral("  copied to 7730-K"));
        ++q;
    }
    // q has already moved past the last preset written, hence q - 1. The numbers are shown in
    // hexadecimal although the field takes decimal: three cues from preset 10 read "0A thru 0C".
    lblMsg->setText(QString::number(count) + QStringLiteral(" cues copied to presets ") + hex2(p) +
                    QStringLiteral(" thru ") + hex2(q - 1));
}

#include "showdata/win_label_fader.h"
#include "platform/framework/texts.h"

#include "console/win_main.h"
#include "platform/framework/fonts.h"
#include "platform/framework/listbox.h"
#include "showdata/module1_routines.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QSlider>

#include <algorithm>

namespace {
// Rows the window can hold: one per fader of the console.
int channelCount() { return std::clamp(Module1::numChannels, 0, 24); }
} // namespace

winLabelFader::winLabelFader()
    : SingleWindow(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                           Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("winLabelFader"));
    setWindowTitle(QStringLiteral("Fader Labels"));
    setFixedSize(300, 371);
    createControls();
    fw::FitWindowTexts(this);
}

void winLabelFader::createControls()
{
    ListBox1 = new fw::ListBox(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setAccessibleName(QStringLiteral("Fader Labels"));
    ListBox1->setFont(fw::SystemFont(0));
    ListBox1->setGeometry(1, 1, 298, 327);
    ListBox1->SetColumnCount(2);
    ListBox1->SetHasHeading(true);
    ListBox1->SetHeading(0, QStringLiteral("Channel"));
    ListBox1->SetHeading(1, QStringLiteral("Label Text"));
    ListBox1->SetColumnWidth(0, 50);
    // The label takes the rest of the width; the columns cannot be resized.
    ListBox1->horizontalHeader()->setStretchLastSection(true);
    ListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox1->SetCellClickHook([this](int r, int c) { return ListBox1_CellClick(r, c); });

    PushButton1 = new QPushButton(QStringLiteral("Ok"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setGeometry(207, 340, 80, 22);
    PushButton1->setFont(fw::SystemFont(0));
    PushButton1->setAutoDefault(false);
    PushButton1->setDefault(false);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
}

void winLabelFader::Event_Open()
{
    // The rows stay in channel order: nothing here sorts the list.
    ListBox1->DeleteAllRows();
    for (int i = 1; i <= channelCount(); ++i) {
        ListBox1->AddRow(QString::number(i));
        ListBox1->SetCell(i - 1, 1, Module1::faderLabel[static_cast<size_t>(i - 1)]);
    }
}

bool winLabelFader::ListBox1_CellClick(int row, int column)
{
    // Either column can be edited; only the labels are read back.
    ListBox1->EditCell(row, column);
    return false;
}

void winLabelFader::PushButton1_Action() { doUpdate(); }

void winLabelFader::doUpdate()
{
    // Text still being typed into a cell belongs to the labels being applied.
    ListBox1->CommitEdit();
    WinMain* console = WinMain::instance();
    for (int i = 1; i <= channelCount(); ++i) {
        const auto k = static_cast<size_t>(i - 1);
        const QString label = ListBox1->Cell(i - 1, 1);
        // The labels are saved with the show: a changed one is a change to it.
        if (label != Module1::faderLabel[k]) Module1::showChanged = true;
        Module1::faderLabel[k] = label;
        console->eraseLabel(i - 1);
        console->drawLabel(i - 1);
        console->Slider1[k]->setToolTip(Module1::faderLabel[k]);
    }
    close();
}

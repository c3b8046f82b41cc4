#include "showdata/win_config.h"

#include "console/win_main.h"
#include "platform/framework/controls.h"
#include "platform/framework/fonts.h"
#include "platform/framework/texts.h"
#include "platform/serial/serialport.h"
#include "showdata/module1_routines.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {
QFont textFont(int size, bool bold = false)
{
    QFont f = fw::SystemFont(size);
    f.setBold(bold);
    return f;
}

QLabel* makeText(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h,
                 int size = 12, bool bold = false)
{
    return fw::MakeLabel(parent, name, {x, y, w, h}, text, textFont(size, bold));
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h,
                        int size = 12, bool bold = false)
{
    return fw::MakeButton(parent, name, {x, y, w, h}, text, textFont(size, bold));
}

// The palette is copied, changed and set back, so the widget's other colours stay as they were.
// Text is fixed to black along with the base, which keeps it readable on these light fields when
// the system theme uses light text.
void setBase(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Text, Qt::black);
    w->setPalette(p);
}

const QString kQueryResults = QStringLiteral("Query results:");
} // namespace

winConfig::winConfig() : SingleWindow(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("winConfig"));
    setWindowTitle(QStringLiteral("Configure DMX"));
    resize(343, 506);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    StaticText1 = makeText(this, "StaticText1", QStringLiteral("Configure DMX interface"), 12, 6, 429, 20, 12, true);
    StaticText2 = makeText(this, "StaticText2", QStringLiteral("Number of serial ports on this system:"), 0, 29,
                           220, 20);
    StaticText2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StaticText3 = makeText(this, "StaticText3", QStringLiteral("0"), 252, 29, 34, 20);
    StaticText4 = makeText(this, "StaticText4",
                           QStringLiteral("Select which port the 7730-K DMX interface is connected to:"), 12, 54,
                           263, 29, 12, true);
    StaticText4->setWordWrap(true);
    StaticText4->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    PopupMenu1 = new QComboBox(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->setAccessibleName(QStringLiteral("Serial port"));
    PopupMenu1->setGeometry(12, 88, 255, 20);
    PopupMenu1->setFont(textFont(12));
    // Only a real change of the selected row is a change: the handler runs
    // for the operator's choice and for code that selects another row, and
    // Event_Open selects the stored row without running it.
    connect(PopupMenu1, &QComboBox::currentIndexChanged, this, [this](int) { PopupMenu1_Change(); });

    PushButton1 = makeButton(this, "PushButton1", QStringLiteral("Ok"), 274, 84, 59, 28, 12, true);
    PushButton1->setDefault(true);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });

    StaticText5 = makeText(this, "StaticText5", QString(), 12, 114, 289, 23);

    PushButton2 = makeButton(this, "PushButton2", QStringLiteral("Query DMX interface"), 164, 141, 169, 28);
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Action(); });

    txtCommand = fw::MakeField(this, "txtCommand", {12, 436, 311, 26}, QString(), QStringLiteral("7730-K command:"),
                               textFont(12));
    setBase(txtCommand, Qt::white);

    pbSendCommand = makeButton(this, "pbSendCommand", QStringLiteral("Send command to 7730-K"), 12, 468, 183, 28, 0);
    connect(pbSendCommand, &QPushButton::clicked, this, [this] { pbSendCommand_Action(); });

    StaticText7 = makeText(this, "StaticText7", QStringLiteral("7730-K command:"), 12, 416, 117, 20, 0);
    StaticText7->setBuddy(txtCommand);

    txtResults = new QPlainTextEdit(QStringLiteral("Query Results"), this);
    txtResults->setObjectName(QStringLiteral("txtResults"));
    txtResults->setAccessibleName(QStringLiteral("Results"));
    txtResults->setGeometry(12, 173, 321, 237);
    txtResults->setFont(textFont(12));
    txtResults->setFrameShape(QFrame::StyledPanel);
    txtResults->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setBase(txtResults, QColor(255, 255, 224));
    fw::FitWindowTexts(this);
}

void winConfig::Event_Open()
{
    // Without the blocker, clear() would run the change handler with -1 and lose the stored port,
    // and adding items to the empty list would select row 0 and open that port.
    const QSignalBlocker quiet(PopupMenu1);
    PopupMenu1->clear();
    const QStringList ports = serial::SystemPorts();
    StaticText3->setText(QString::number(ports.size()));
    if (!ports.isEmpty()) {
        PopupMenu1->addItems(ports);
        // The stored port's row; -1 or an index beyond the list selects none.
        const int stored = Module1::currentPortNumber;
        // With two ports, a stored 1 selects the second row, while a stored 2 selects none. The
        // stored number itself is left alone, also when the system lists no ports.
        PopupMenu1->setCurrentIndex(stored >= 0 && stored < ports.size() ? stored : -1);
    }
}

void winConfig::PopupMenu1_Change()
{
    const int index = PopupMenu1->currentIndex();
    Module1::currentPortNumber = index;
    StaticText5->setText(QString::number(index) + QLatin1Char(' ') + PopupMenu1->currentText());
    const qsizetype ports = serial::SystemPorts().size();
    if (ports > 0 && index >= 0 && index < ports) {
        serial::SerialPort* port = WinMain::instance()->Serial1;
        port->SetPortIndex(index);
        port->Close();
        const bool opened = port->Open();
        if (opened)
            StaticText5->setText(StaticText5->text() + QStringLiteral(" Port Open") + QChar(13));
        else
            StaticText5->setText(StaticText5->text() + QStringLiteral(" could not be opened"));
        WinMain::instance()->serialPortChosen(opened);
    }
}

void winConfig::PushButton1_Action()
{
    Module1::writeConfig();
    hide();
    // The set-up, and the channel count and levels for a port opened anew.
    WinMain::instance()->confirmSerialPort();
}

void winConfig::PushButton2_Action()
{
    // The heading stands until data arrives, which replaces the whole text.
    txtResults->setPlainText(kQueryResults);
    WinMain::instance()->Serial1->Write(QByteArrayLiteral("I\r"));
}

void winConfig::pbSendCommand_Action()
{
    txtResults->setPlainText(kQueryResults);
    WinMain::instance()->Serial1->Write(txtCommand->text().toUtf8() + '\r');
}

void winConfig::keyPressEvent(QKeyEvent* event)
{
    // Ok is the default button: Return or Enter that no control took presses it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // click() emits clicked, so the key runs the same save and set-up as the mouse.
        PushButton1->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

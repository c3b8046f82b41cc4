/*
 * Holds the single patch window, created on first use and dropped when closed; code that loads a
 * patch or sets the frame length reaches it through instance(), which creates it if needed.
 */
#include "showdata/win_patch.h"

#include "showdata/module1.h"

#include <QCloseEvent>
#include <QLabel>

namespace {
WinPatch* theWindow = nullptr;
}

WinPatch* WinPatch::instance()
{
    if (!theWindow) {
        new WinPatch;
        theWindow->Event_Open();
    }
    return theWindow;
}

bool WinPatch::exists() { return theWindow != nullptr; }

WinPatch::WinPatch() : QWidget(nullptr, Qt::Window)
{
    theWindow = this;
    setObjectName(QStringLiteral("WinPatch"));
    setWindowTitle(QStringLiteral("Patch"));
    resize(300, 400);
    // Starts from the current length, so a window created late agrees with it.
    lblTopDMX = new QLabel(QString::number(Module1::topDMXchannel), this);
    lblTopDMX->setObjectName(QStringLiteral("lblTopDMX"));
    lblTopDMX->setGeometry(10, 10, 60, 20);
}

void WinPatch::Event_Open() {}

void WinPatch::closeEvent(QCloseEvent* event)
{
    event->accept();
    theWindow = nullptr;
    deleteLater();
}

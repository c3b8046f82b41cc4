/*
 * The constructor stores the new window in a file-local pointer that instance() and exists() read,
 * and closeEvent clears it before the deferred deletion, so no caller is handed a dying window.
 */
#include "console/win_about.h"

#include <QCloseEvent>

namespace {
WinAbout* theWindow = nullptr;
}

WinAbout* WinAbout::instance()
{
    if (!theWindow) {
        new WinAbout;
        theWindow->Event_Open();
    }
    return theWindow;
}

bool WinAbout::exists() { return theWindow != nullptr; }

WinAbout::WinAbout() : QWidget(nullptr, Qt::Window)
{
    theWindow = this;
    setObjectName(QStringLiteral("WinAbout"));
}

void WinAbout::Event_Open() {}

void WinAbout::closeEvent(QCloseEvent* event)
{
    // Closed by its close box: the next use creates it afresh.
    event->accept();
    theWindow = nullptr;
    deleteLater();
}

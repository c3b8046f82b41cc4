/*
 * One top-level window is tracked through a file-local pointer, set on construction and cleared on
 * close.
 */
#include "console/win_help.h"

#include <QCloseEvent>

namespace {
WinHelp* theWindow = nullptr;
}

WinHelp* WinHelp::instance()
{
    if (!theWindow) {
        // The result is not assigned here because the constructor itself sets theWindow.
        new WinHelp;
        theWindow->Event_Open();
    }
    return theWindow;
}

bool WinHelp::exists() { return theWindow != nullptr; }

WinHelp::WinHelp() : QWidget(nullptr, Qt::Window)
{
    theWindow = this;
    setObjectName(QStringLiteral("WinHelp"));
}

void WinHelp::Event_Open() {}

void WinHelp::closeEvent(QCloseEvent* event)
{
    // Closed by its close box: the next use creates it afresh.
    event->accept();
    theWindow = nullptr;
    deleteLater();
}

/*
 * A file-local pointer tracks the one open window, from construction until it is closed.
 */
#include "cuelist/win_export.h"

#include <QCloseEvent>

namespace {
winExport* theWindow = nullptr;
}

winExport* winExport::instance()
{
    if (!theWindow) {
        new winExport;
        theWindow->Event_Open();
    }
    return theWindow;
}

bool winExport::exists() { return theWindow != nullptr; }

winExport::winExport() : QWidget(nullptr, Qt::Window)
{
    theWindow = this;
    setObjectName(QStringLiteral("winExport"));
}

void winExport::Event_Open() {}

void winExport::closeEvent(QCloseEvent* event)
{
    // Closed by its close box: the next use creates it afresh.
    event->accept();
    // deleteLater frees the object only from the event loop, so the pointer must be cleared now.
    theWindow = nullptr;
    deleteLater();
}

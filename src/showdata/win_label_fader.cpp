/*
 * Creates the fader label window on demand and forgets it on closing, so exists() tells whether
 * there is one without creating it.
 */
#include "showdata/win_label_fader.h"

#include <QCloseEvent>

namespace {
winLabelFader* theWindow = nullptr;
}

winLabelFader* winLabelFader::instance()
{
    if (!theWindow) {
        new winLabelFader;
        theWindow->Event_Open();
    }
    return theWindow;
}

bool winLabelFader::exists() { return theWindow != nullptr; }

winLabelFader::winLabelFader() : QWidget(nullptr, Qt::Window)
{
    theWindow = this;
    setObjectName(QStringLiteral("winLabelFader"));
}

void winLabelFader::Event_Open() {}

void winLabelFader::closeEvent(QCloseEvent* event)
{
    // Closed by its close box: the next use creates it afresh.
    event->accept();
    // Deletion is deferred, so the pointer must stop naming this window now.
    theWindow = nullptr;
    deleteLater();
}

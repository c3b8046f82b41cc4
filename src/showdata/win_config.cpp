/*
 * Keeps at most one current DMX setup window: instance() builds it on first use, and the
 * constructor itself stores the pointer, so it is already set when Event_Open runs.
 */
#include "showdata/win_config.h"

#include <QCloseEvent>
#include <QPlainTextEdit>

namespace {
winConfig* theWindow = nullptr;
}

winConfig* winConfig::instance()
{
    if (!theWindow) {
        new winConfig;
        theWindow->Event_Open();
    }
    return theWindow;
}

bool winConfig::exists() { return theWindow != nullptr; }

winConfig::winConfig() : QWidget(nullptr, Qt::Window)
{
    theWindow = this;
    setObjectName(QStringLiteral("winConfig"));
    setWindowTitle(QStringLiteral("DMX Setup"));
    resize(400, 300);
    txtResults = new QPlainTextEdit(this);
    txtResults->setObjectName(QStringLiteral("txtResults"));
    txtResults->setAccessibleName(QStringLiteral("Results"));
    txtResults->setReadOnly(true);
    txtResults->setGeometry(10, 150, 380, 140);
}

void winConfig::Event_Open() {}

void winConfig::closeEvent(QCloseEvent* event)
{
    // A window closed by its close box is created afresh on next use.
    event->accept();
    // Cleared at once because deleteLater only deletes later, from the event loop; until then
    // instance() must not return the closing window.
    theWindow = nullptr;
    deleteLater();
}

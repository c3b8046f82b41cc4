/*
 * Keeps one window at a time through a file-wide pointer: the constructor sets it, closing clears
 * it, and instance() builds and opens a new window whenever it is null.
 */
#include "midi/win_config_midi.h"

#include <QCloseEvent>

namespace {
WinConfigMIDI* theWindow = nullptr;
}

WinConfigMIDI* WinConfigMIDI::instance()
{
    if (!theWindow) {
        new WinConfigMIDI;
        theWindow->Event_Open();
    }
    return theWindow;
}

bool WinConfigMIDI::exists() { return theWindow != nullptr; }

WinConfigMIDI::WinConfigMIDI() : QWidget(nullptr, Qt::Window)
{
    theWindow = this;
    setObjectName(QStringLiteral("WinConfigMIDI"));
}

void WinConfigMIDI::Event_Open() {}

void WinConfigMIDI::closeEvent(QCloseEvent* event)
{
    // Closed by its close box: the next use creates it afresh.
    event->accept();
    // Cleared before the deferred deletion, so exists() is false at once.
    theWindow = nullptr;
    deleteLater();
}

#pragma once
// The routines of the console state that drive the windows: the output
// frame, the interface's channel count, show files and the configuration
// file. The state itself lives in the model (model/module1.h).
#include "model/module1.h"

#include <QString>

namespace Module1 {

// Recomputes the output frame from the levels, crossfader, grand master and
// patch, and sends it.
void updateLevels();
// Sends the current frame as one write command.
void sendDMX();
// Sets the frame length and tells the interface its channel count.
void setTopDMX(int n);

// Show files: with an empty path, the operator is asked with a file dialog.
// writeShow returns false when the show could not be written (the operator
// has been told and the old file is whole); a cancelled dialog is no failure.
// readShow without a path is the operator's load: over unsaved changes it
// asks "Save Show?" first (OK saves, Cancel goes on without saving).
bool writeShow(const QString& path = QString());
void readShow(const QString& path = QString());

// The configuration file "tarvelin.config" in the preferences folder.
// writeConfig returns false when the file could not be written (the old one
// stays whole and the reason goes to the warning channel); its callers
// decide whether the operator is told.
void readConfig();
bool writeConfig();
QString configFilePath();

} // namespace Module1

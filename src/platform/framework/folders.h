#pragma once
#include <QString>

namespace fw {

// The user's preferences folder (XDG configuration folder, ~/.config by default).
QString PreferencesFolder();

// The folder that holds the program's executable (and the files shipped
// beside it: the help page and the default show).
QString ProgramFolder();

// Tests: use another folder as the program's folder (a copy of their own, so
// nothing is ever written beside the real program); empty = the real one.
void SetProgramFolder(const QString& folder);

} // namespace fw

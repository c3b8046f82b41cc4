#pragma once
#include <QString>

namespace fw {

// The user's preferences folder (XDG configuration folder, ~/.config by default).
QString PreferencesFolder();

// The folder that holds the program's executable.
QString ProgramFolder();

} // namespace fw

#include "folders.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace fw {

QString PreferencesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString ProgramFolder() { return QCoreApplication::applicationDirPath(); }

} // namespace fw

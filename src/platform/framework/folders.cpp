/*
 * Locates the preferences and program folders; a non-empty override, shared process-wide through
 * one function-local static, takes precedence over the executable's folder.
 */
#include "folders.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace fw {

QString PreferencesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

namespace {
QString& programFolderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

QString ProgramFolder()
{
    const QString& folder = programFolderOverride();
    // applicationDirPath() needs an existing QCoreApplication.
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

void SetProgramFolder(const QString& folder) { programFolderOverride() = folder; }

} // namespace fw

/*
 * Resolves the suite's home directory from a system-wide setting, falling back to the current
 * directory.
 */
#include "system/HomeDirectory.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace qx {

std::string ChooseHomeDirectory(const QString& registered, const QString& currentDirectory) {
    QString home = currentDirectory;
    // A registered path that is missing or is a file is ignored.
    if (!registered.isEmpty() && QFileInfo(registered).isDir()) home = registered;
    // For example "/opt/q" becomes "/opt/q/".
    if (!home.endsWith('/')) home += '/';
    return home.toStdString();
}

std::string LoadHomeDirectory() {
    const QSettings settings(QSettings::SystemScope, "Tolvane Corporation", "Quintrel");
    return ChooseHomeDirectory(settings.value("Settings/Home").toString(), QDir::currentPath());
}

std::string RegisteredHomeDirectory() {
    const QSettings settings(QSettings::SystemScope, "Tolvane Corporation", "Quintrel");
    return settings.value("Settings/Home").toString().toStdString();
}

}  // namespace qx

/*
 * Chooses the folder for settings files by whether the program counts as installed, which is
 * worked out anew on each call. The Cfg.ini and Language.ini names build on GetSettingsPath, so
 * merely asking for one can create the folder.
 */
#include "uAppPaths.h"

#include "uSoftCfg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// The package's folder belongs to the package manager, even for root, who could write there: files
// left in it would outlive the package's removal.
bool IsInstalled()
{
    const QString folder = QCoreApplication::applicationDirPath();
    // The match is exact; a copy in another folder counts as installed only when that folder
    // cannot be written to.
    return folder == QStringLiteral(TARVO_INSTALLED_DIR) || !QFileInfo(folder).isWritable();
}

} // namespace

QString XdgHome(const char* AsVariable, const QString& AsBelowHome)
{
    const QString folder = qEnvironmentVariable(AsVariable);
    return folder.isEmpty() || QDir::isRelativePath(folder)
               ? QDir::homePath() + QLatin1Char('/') + AsBelowHome
               : folder;
}

QString GetAppPath()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

QString GetSettingsPath()
{
    if (!IsInstalled())
        return GetAppPath();
    const QString folder =
        XdgHome("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/velmar-tarvo-p");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/');
}

QString GetCfgIniName()
{
    return GetSettingsPath() + QStringLiteral("Cfg.ini");
}

QString GetLanguageIniName()
{
    return GetSettingsPath() + QStringLiteral("Language.ini");
}

QString GetSoftCfgIniName()
{
    // Without a folder the name is resolved against the working folder, which need not be the
    // program's.
    const QString name = QString::fromLatin1(SoftCfgFileName);
    return IsInstalled() ? GetSettingsPath() + name : name;
}

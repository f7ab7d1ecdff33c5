#include "uAppPaths.h"

#include "uSoftCfg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The package's folder belongs to the package manager, even for root, who could write there: files
// left in it would outlive the package's removal.
bool IsInstalled()
{
    const QString folder = QCoreApplication::applicationDirPath();
    return folder == QStringLiteral(TARVO_INSTALLED_DIR) || !QFileInfo(folder).isWritable();
}

} // namespace

QString GetAppPath()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

QString GetSettingsPath()
{
    if (!IsInstalled())
        return GetAppPath();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/velmar-tarvo-p");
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
    const QString name = QString::fromLatin1(SoftCfgFileName);
    return IsInstalled() ? GetSettingsPath() + name : name;
}

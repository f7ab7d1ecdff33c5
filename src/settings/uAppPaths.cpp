#include "uAppPaths.h"

#include <QCoreApplication>

QString GetAppPath()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

QString GetCfgIniName()
{
    return GetAppPath() + QStringLiteral("Cfg.ini");
}

QString GetLanguageIniName()
{
    return GetAppPath() + QStringLiteral("Language.ini");
}

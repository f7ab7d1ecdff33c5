/*
 * Builds the log's file name and text from the time passed in.
 */
#include "uLogFileText.h"

#include "uMainRes.h"

QString LogFileName(const QDateTime& ANow)
{
    return ANow.toString(QStringLiteral("'log-'yyyyMMdd-hhmmss'.txt'"));
}

QString LogFileText(const QString& AsWindowTitle, const QDateTime& ANow, const QString& AsLog)
{
    // Both arguments are filled in one pass, so a "%2" in the title stays.
    return GetResString(resLogFileHead)
               .arg(AsWindowTitle, ANow.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))) +
           QLatin1Char('\n') + AsLog + QLatin1Char('\n');
}

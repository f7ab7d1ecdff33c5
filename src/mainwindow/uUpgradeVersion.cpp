#include "uUpgradeVersion.h"

QString VersionBeforeUpgrade(const QString& AsEndedMac, const QString& AsDialogMac,
                             const QString& AsDialogVersion)
{
    return AsEndedMac == AsDialogMac.toUpper() ? AsDialogVersion : QString();
}

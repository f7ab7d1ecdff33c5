#pragma once

#include "uFleetRunner.h"
#include "uModuleLinks.h"

#include <QByteArray>
#include <QString>
#include <memory>

class TRenovaSvr;
class TVersionCheck;

// A module to upgrade: who it is, and the local address (and its binding) through which it is reached.
struct TUpgradeTarget
{
    QString sMac;
    QString sIp;
    QString sLocalIp;
    int iBindingIndex = -1;
    QString sVersion; // before the upgrade, as the search found it; empty when not searched
};

// What every upgrade of a fleet shares: the one server, the firmware file read once (tag and image),
// the waits, and, when the version is to be read back, the check that does it.
struct TUpgradePlan
{
    std::shared_ptr<TRenovaSvr> Server;
    QString sFileName;
    QByteArray Image;     // without the tag
    QString sImageSha256; // of the whole file, as records name it
    int iWaitSeconds = 0;
    bool bNoChkMac = false;
    TVersionCheck* VersionCheck = nullptr;
    std::function<void(int AiUnit, const QString& AsLink, const QString& AsStep)> OnStep;
};

// One module woken into its boot loader, given its address and served the image, with its own three
// steps and waits. A stop ends a module still waiting; a running transfer is let finish, so that no
// module is left with half an image by choice.
std::unique_ptr<TFleetUnit> MakeUpgradeUnit(int AiUnit, const TUpgradeTarget& ATarget,
                                            const TUpgradePlan& APlan);

// The columns of the upgrade report.
QStringList UpgradeCsvHeader();
// The report row and the record of a module's upgrade; AsVersion: the version read back after it.
// Also for a module that was not upgraded before it started (AsResult, AsError say why).
TFleetOutcome UpgradeOutcome(int AiUnit, const TUpgradeTarget& ATarget, const TUpgradePlan& APlan,
                             const QString& AsResult, const QString& AsError,
                             const QString& AsVersion = QString());

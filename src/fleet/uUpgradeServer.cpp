#include "uUpgradeServer.h"

#include "uCliError.h"
#include "uObservers.h"

void StartUpgradeServer(ISubject_Renova& AServer)
{
    QString why;
    if (AServer.StartServer(&why))
        return;
    throw ECliError(ecNoLink, QStringLiteral("cannot start the upgrade server on UDP ports 9, 67 and 69%1")
                                  .arg(why.isEmpty() ? QString() : QStringLiteral(": ") + why.simplified()));
}

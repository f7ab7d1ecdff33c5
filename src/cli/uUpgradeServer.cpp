/*
 * Turns a failed server start into a thrown ECliError with the code ecNoLink.
 */
#include "uUpgradeServer.h"

#include "uCliError.h"
#include "uConsole.h"
#include "uObservers.h"

void StartUpgradeServer(ISubject_Renova& AServer, const TConsoleLogSink& ALog)
{
    if (AServer.StartServer())
        return;
    const QStringList why = ALog.Messages();
    // With no logged messages %1 becomes empty; otherwise they follow a colon on one line.
    throw ECliError(ecNoLink,
                    QStringLiteral("cannot start the upgrade server on UDP ports 9, 67 and 69%1")
                        .arg(why.isEmpty() ? QString() : QStringLiteral(": ") + why.join(' ').simplified()));
}

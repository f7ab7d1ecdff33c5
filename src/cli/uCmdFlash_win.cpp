// tarvo flash needs the flash loader of tools/flashloader, which is built for Linux only; on Windows
// the upgrade window runs its own loader.
#include "uCliCommands.h"
#include "uCliError.h"

int RunFlash(const QStringList&)
{
    throw ECliError(ecUsage, QStringLiteral("serial flashing is not available on Windows; use the window's "
                                            "firmware upgrade (Fw Update)"));
}

#pragma once

#include "bootloader.h"

#include <QHostAddress>
#include <functional>

// Fetches the firmware the loader's BOOTP reply named, as a module's boot loader does: from its new
// address, it sends the read request to port 69 and then does nothing else than wait for each block
// and answer it, after AAckDelayMs (its flash write) when that is set. The server's first answer
// fixes the transfer's port. The calling thread waits until the loader is done or has failed, or
// until it is asked to stop; false, with the reason, only when no socket can be opened. All modules
// of the process fetch through one socket and one thread.
bool FetchFirmware(TBootLoader& ALoader, const QHostAddress& AServer, int AAckDelayMs,
                   const std::function<void(quint16 ALocalPort)>& AOnRequestSent, QString* AsError);

#pragma once

#include "BootLink.h"
#include "FirmwareImage.h"
#include "LoaderOptions.h"
#include "LoaderTargets.h"

#include <QString>
#include <functional>

// Flashes AImage through the STM8 boot loader on ALink (the port AsPort): synchronises, checks with
// Get that an STM8 boot loader answers and with a read at the last flash address that the flash
// is there and readable, erases the 1 KiB sectors the image covers, writes it in blocks of at most
// 128 bytes on 128-byte boundaries, reads every block back and compares it, and starts it from the
// run address when one is given. Says every step through ASay; the last line says how it ended,
// and after a failure what the module's flash holds now. True when every block was written and
// verified (and the firmware started, when asked).
bool DownloadThroughStm8BootLoader(IBootLink& ALink, const QString& AsPort, const TrLoaderTarget& ATarget,
                                   const TrFirmwareImage& AImage, const TrLoaderOptions& AOptions,
                                   const std::function<void(const QString&)>& ASay);

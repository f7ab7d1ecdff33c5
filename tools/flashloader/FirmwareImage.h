#pragma once

#include "LoaderTargets.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The bytes a run writes, from their first address on.
struct TrFirmwareImage
{
    quint32 start;
    QByteArray bytes;
};

// Why a firmware file cannot be used.
enum TeFirmwareProblem
{
    fpMissing,  // no such file
    fpUnusable, // unreadable, of an unknown kind, malformed, or not inside the target's flash
};

// Reads the image of an Intel hex file (".hex") or a binary file (".bin", placed at ALoadAddress or
// else the flash start) for ATarget. Gaps between hex records and the padding to whole 32-bit words
// take the erased value, so they read as never written. Nothing is returned unless the image lies
// wholly inside the flash; then *AProblem and *AWhy say what is wrong.
std::optional<TrFirmwareImage> LoadFirmwareImage(const QString& AsPath, std::optional<quint32> ALoadAddress,
                                                 const TrLoaderTarget& ATarget, TeFirmwareProblem* AProblem,
                                                 QString* AWhy);

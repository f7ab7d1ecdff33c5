#include "LoaderTargets.h"

#include <QStringList>

namespace {

const TrLoaderTarget Targets[] = {
    // STM32L0 flash reads 0 when erased.
    {"STM32L0_x3_x2_x1_64K", bpStm32, 0x417, 0x08000000, 64 * 1024, 0x00},
    // STM8L medium density: 32 KiB of flash from 0x8000; erased flash reads 0.
    {"STM8L_32K", bpStm8, 0, 0x8000, 32 * 1024, 0x00},
};

} // namespace

const TrLoaderTarget* FindLoaderTarget(const QString& AsDevice, QString* AWhy)
{
    for (const TrLoaderTarget& target : Targets) {
        if (AsDevice == QLatin1String(target.name))
            return &target;
    }
    QStringList known;
    for (const TrLoaderTarget& target : Targets)
        known << QLatin1String(target.name);
    // The boot loaders of the other STM8 families write flash only through erase/write routines the
    // host loads into their RAM first, one set per boot-loader version; this loader carries none.
    if (AsDevice.startsWith(QLatin1String("STM8")))
        *AWhy = QStringLiteral("%1 is an STM8 device whose boot loader needs its RAM erase/write routines "
                               "(the E_W_ROUTINEs for its boot-loader version) loaded before it can write "
                               "flash; this loader does not carry them and serves only STM8L devices, whose "
                               "boot loader needs none (it knows %2)")
                    .arg(AsDevice, known.join(", "));
    else
        *AWhy =
            QStringLiteral("%1 is no device this loader knows (it knows %2)").arg(AsDevice, known.join(", "));
    return nullptr;
}

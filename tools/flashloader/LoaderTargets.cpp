#include "LoaderTargets.h"

#include <QStringList>

namespace {

// stm32flash speaks only to STM32 boot loaders; the STM8 boot loader lacks the Get ID command it
// starts with, so STM8 devices are named here only to be refused plainly.
const TrLoaderTarget Targets[] = {
    // STM32L0 flash reads 0 when erased.
    {"STM32L0_x3_x2_x1_64K", 0x417, 0x08000000, 64 * 1024, 0x00},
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
    if (AsDevice.startsWith(QLatin1String("STM8")))
        *AWhy = QStringLiteral("%1 is an STM8 device; STM8 boot loaders are not served on Linux, where this "
                               "loader drives stm32flash, which speaks only to STM32 boot loaders")
                    .arg(AsDevice);
    else
        *AWhy =
            QStringLiteral("%1 is no device this loader knows (it knows %2)").arg(AsDevice, known.join(", "));
    return nullptr;
}

/*
 * Turns port, model, file and start address into the loader's argument list; the model name is
 * first mapped to a device name by LoaderDeviceName.
 */
#include "uFlashLoaderCommand.h"

#include "uPublic.h"

QString LoaderDeviceName(const QString& AsModel)
{
    // The comparison is case-sensitive, so "mirra" is not mapped and comes back as typed.
    if (AsModel == QLatin1String("Selka") || AsModel == QLatin1String("Mirra"))
        return QStringLiteral("STM8L_32K");
    if (AsModel == QLatin1String("Tovi"))
        return QStringLiteral("STM32L0_x3_x2_x1_64K");
    return AsModel;
}

QStringList FlashLoaderArguments(const QString& AsPort, const QString& AsModel, const QString& AsFile,
                                 const QString& AsRunFrom)
{
    // A switch and its value are neighbouring elements, so nothing may be put between them.
    // AsRunFrom needs no prefix of its own: 8000 becomes 0x8000.
    return {QStringLiteral("-c"),
            QStringLiteral("--pn"),
            RemoveAll(AsPort, QStringLiteral("COM")),
            QStringLiteral("--br"),
            QStringLiteral("115200"),
            QStringLiteral("--db"),
            QStringLiteral("8"),
            QStringLiteral("--pr"),
            QStringLiteral("EVEN"),
            QStringLiteral("--sb"),
            QStringLiteral("1"),
            QStringLiteral("--ec"),
            QStringLiteral("OFF"),
            QStringLiteral("--to"),
            QStringLiteral("3000"),
            QStringLiteral("-i"),
            LoaderDeviceName(AsModel),
            QStringLiteral("-d"),
            QStringLiteral("--fn"),
            AsFile,
            QStringLiteral("--v"),
            QStringLiteral("-r"),
            QStringLiteral("--a"),
            QStringLiteral("0x") + AsRunFrom};
}

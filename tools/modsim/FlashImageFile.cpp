#include "FlashImageFile.h"

#include <QFile>
#include <QSaveFile>

std::optional<QByteArray> LoadFlashImage(const QString& AsPath, int AiSize, char AcErased, QString* AError)
{
    QFile file(AsPath);
    if (!file.exists())
        return QByteArray(AiSize, AcErased);
    if (!file.open(QIODevice::ReadOnly)) {
        *AError = QStringLiteral("%1: %2").arg(AsPath, file.errorString());
        return std::nullopt;
    }
    const QByteArray image = file.readAll();
    if (image.size() != AiSize) {
        *AError =
            QStringLiteral("%1 holds %2 bytes; the flash has %3").arg(AsPath).arg(image.size()).arg(AiSize);
        return std::nullopt;
    }
    return image;
}

bool SaveFlashImage(const QString& AsPath, const QByteArray& AImage, QString* AError)
{
    QSaveFile file(AsPath);
    if (file.open(QIODevice::WriteOnly) && file.write(AImage) == AImage.size() && file.commit())
        return true;
    *AError = QStringLiteral("%1: %2").arg(AsPath, file.errorString());
    return false;
}

#include "FlashImageFile.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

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
    // A new file renamed over the old one, without waiting for the disk: the image is rewritten after
    // every block the boot loader takes, and a wait for the disk each time would slow the line down.
    const QString newPath = AsPath + QStringLiteral(".new");
    QFile file(newPath);
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(AImage) == AImage.size() && file.flush();
    file.close();
    if (written &&
        std::rename(QFile::encodeName(newPath).constData(), QFile::encodeName(AsPath).constData()) == 0)
        return true;
    *AError = QStringLiteral("%1: %2").arg(AsPath, written ? QString::fromLocal8Bit(std::strerror(errno))
                                                           : file.errorString());
    return false;
}

/*
 * Turns a firmware file into one contiguous block of bytes, widened to whole words, for a given
 * target. The suffix picks the reader, and both readers work alike: they find the span their data
 * covers, let Placed check it against the flash and return a block full of erased bytes, then copy
 * the data over that filler. A refusal comes back as an empty optional with its reason in a
 * string, and the entry point puts the path in front of it.
 */
#include "FirmwareImage.h"

#include "IntelHex.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

// stm32flash writes whole 32-bit words from word-aligned addresses.
constexpr quint32 WordSize = 4;

// The span [AStart, AEnd) as it is written: widened to whole words, and only when it lies in the
// flash; the bytes outside the given span are erased ones.
std::optional<TrFirmwareImage> Placed(quint64 AStart, quint64 AEnd, const TrLoaderTarget& ATarget,
                                      QString* AWhy)
{
    // Summed in 64 bits, so a flash that reaches the top of the 32-bit address space does not wrap
    // to a small end.
    const quint64 flashEnd = quint64(ATarget.flashStart) + quint64(ATarget.flashSize);
    // Catches an empty binary, whose end equals its start, and a hex file without data, for which
    // HexImage passes its untouched starting values.
    if (AEnd <= AStart) {
        *AWhy = QStringLiteral("it holds no data");
        return std::nullopt;
    }
    // AEnd is exclusive: data whose last byte is the last flash byte passes, and the message shows
    // AEnd - 1.
    if (AStart < ATarget.flashStart || AEnd > flashEnd) {
        *AWhy = QStringLiteral("it holds data at 0x%1-0x%2, outside the flash of %3 (0x%4-0x%5)")
                    .arg(AStart, 8, 16, QLatin1Char('0'))
                    .arg(AEnd - 1, 8, 16, QLatin1Char('0'))
                    .arg(QLatin1String(ATarget.name))
                    .arg(ATarget.flashStart, 8, 16, QLatin1Char('0'))
                    .arg(flashEnd - 1, 8, 16, QLatin1Char('0'));
        return std::nullopt;
    }
    // A span from 0x08000002 up to 0x08000007 becomes 0x08000000 up to 0x08000008: eight bytes,
    // with two erased ones in front and one behind.
    const quint64 start = AStart / WordSize * WordSize;
    const quint64 end = (AEnd + WordSize - 1) / WordSize * WordSize;
    return TrFirmwareImage{quint32(start), QByteArray(int(end - start), ATarget.erasedByte)};
}

std::optional<TrFirmwareImage> HexImage(const QByteArray& AText, const TrLoaderTarget& ATarget, QString* AWhy)
{
    QString error;
    const auto records = ReadIntelHex(AText, &error);
    if (!records) {
        *AWhy = QStringLiteral("it is no valid Intel hex file: ") + error;
        return std::nullopt;
    }
    quint64 start = ~quint64(0);
    quint64 end = 0;
    for (const TrHexRecord& record : *records) {
        // An empty record brings no bytes, so its address must not stretch the span.
        if (record.data.isEmpty())
            continue;
        start = std::min<quint64>(start, record.address);
        end = std::max<quint64>(end, quint64(record.address) + quint64(record.data.size()));
    }
    auto image = Placed(start, end, ATarget, AWhy);
    if (image) {
        // Copied in file order, so where two records overlap the later one wins.
        for (const TrHexRecord& record : *records)
            std::copy(record.data.begin(), record.data.end(),
                      image->bytes.begin() + (record.address - image->start));
    }
    return image;
}

std::optional<TrFirmwareImage> BinaryImage(const QByteArray& ABytes, quint32 AAddress,
                                           const TrLoaderTarget& ATarget, QString* AWhy)
{
    auto image = Placed(AAddress, quint64(AAddress) + quint64(ABytes.size()), ATarget, AWhy);
    if (image)
        std::copy(ABytes.begin(), ABytes.end(), image->bytes.begin() + (AAddress - image->start));
    return image;
}

} // namespace

std::optional<TrFirmwareImage> LoadFirmwareImage(const QString& AsPath, std::optional<quint32> ALoadAddress,
                                                 const TrLoaderTarget& ATarget, TeFirmwareProblem* AProblem,
                                                 QString* AWhy)
{
    *AProblem = fpUnusable;
    const QFileInfo info(AsPath);
    if (!info.exists()) {
        *AProblem = fpMissing;
        *AWhy = AsPath;
        return std::nullopt;
    }
    // Lower-cased, so "APP.HEX" is taken as well.
    const QString suffix = info.suffix().toLower();
    if (suffix != QLatin1String("hex") && suffix != QLatin1String("bin")) {
        *AWhy = AsPath + QStringLiteral(": an image is an Intel hex (.hex) or a binary (.bin) file");
        return std::nullopt;
    }
    QFile file(AsPath);
    if (!file.open(QIODevice::ReadOnly)) {
        *AWhy = AsPath + QStringLiteral(": ") + file.errorString();
        return std::nullopt;
    }
    const QByteArray content = file.readAll();
    QString why;
    // The load address goes to the binary reader only; hex records carry their own addresses.
    auto image = suffix == QLatin1String("hex")
                     ? HexImage(content, ATarget, &why)
                     : BinaryImage(content, ALoadAddress.value_or(ATarget.flashStart), ATarget, &why);
    if (!image)
        *AWhy = AsPath + QStringLiteral(": ") + why;
    return image;
}

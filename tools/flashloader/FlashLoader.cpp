#include "FlashLoader.h"

#include "FirmwareImage.h"
#include "LoaderLines.h"
#include "LoaderOptions.h"
#include "LoaderTargets.h"
#include "SerialLine.h"
#include "Stm32FlashOutput.h"
#include "Stm32FlashProcess.h"

#include <QTemporaryFile>

namespace {

enum TeExitCode
{
    ecDone = 0,
    ecFailed = 1,
    ecBadParameter = 2
};

QString Hex32(quint32 AValue)
{
    return QStringLiteral("0x%1").arg(AValue, 8, 16, QLatin1Char('0'));
}

QString Line(const char* AsLoaderLine, const QString& AsDetail)
{
    return QLatin1String(AsLoaderLine) + QStringLiteral(": ") + AsDetail;
}

} // namespace

int RunFlashLoader(const QStringList& AArguments, const std::function<void(const QString&)>& ASay)
{
    using namespace LoaderLines;
    QString why;
    const std::optional<TrLoaderOptions> options = ParseLoaderOptions(AArguments, &why);
    if (!options) {
        ASay(Line(BadParameter, why));
        ASay(LoaderUsage());
        return ecBadParameter;
    }
    const TrLoaderTarget* target = FindLoaderTarget(options->device, &why);
    if (!target) {
        ASay(Line(UnknownDevice, why));
        return ecFailed;
    }
    TeFirmwareProblem problem = fpUnusable;
    const std::optional<TrFirmwareImage> image =
        LoadFirmwareImage(options->file, options->loadAddress, *target, &problem, &why);
    if (!image) {
        ASay(Line(problem == fpMissing ? FileMissing : FileUnusable, why));
        return ecFailed;
    }
    const QString program = Stm32FlashProgram();
    if (program.isEmpty()) {
        ASay(QStringLiteral("stm32flash is not installed; this loader needs it (Debian package stm32flash)"));
        return ecFailed;
    }

    const TrSerialLine line = CheckSerialLine(options->port, options->parity);
    if (!line.opened) {
        ASay(Line(PortUnusable, line.path + QStringLiteral(": ") + line.error));
        return ecFailed;
    }
    char parity = options->parity;
    if (!line.keepsParity) {
        ASay(line.path + QStringLiteral(" cannot carry a parity bit (a pseudo-terminal): no parity is used"));
        parity = 'n';
    }
    const QString mode =
        QStringLiteral("%1%2%3").arg(options->dataBits).arg(QLatin1Char(parity)).arg(options->stopBits);
    const QStringList lineArguments = {QStringLiteral("-b"), QString::number(options->baud),
                                       QStringLiteral("-m"), mode};
    const auto relay = [&ASay](const QString& AsLine) { ASay(QStringLiteral("stm32flash: ") + AsLine); };

    ASay(QStringLiteral("Connecting to the boot loader on %1 at %2 %3")
             .arg(line.path)
             .arg(options->baud)
             .arg(mode.toUpper()));
    const TrStm32FlashRun probe = RunStm32Flash(program, lineArguments + QStringList{line.path}, relay);
    const std::optional<TrConnectedChip> chip = ConnectedChip(probe.lines);
    if (!chip) {
        ASay(ConnectionFailureLine(probe.lines, line.path));
        return ecFailed;
    }
    if (chip->productId != target->productId) {
        ASay(Line(UnknownDevice, QStringLiteral("the chip answers with device ID 0x%1, but %2 is 0x%3")
                                     .arg(chip->productId, 4, 16, QLatin1Char('0'))
                                     .arg(QLatin1String(target->name))
                                     .arg(target->productId, 4, 16, QLatin1Char('0'))));
        return ecFailed;
    }

    QTemporaryFile binary;
    if (!binary.open() || binary.write(image->bytes) != image->bytes.size() || !binary.flush()) {
        ASay(QStringLiteral("cannot stage the image for stm32flash: ") + binary.errorString());
        return ecFailed;
    }
    // The boot loader is synchronised already: -c goes on without a second sync byte, which it
    // would take for a command. The image goes as the binary read above (-f), so stm32flash never
    // reads the hex file its own way.
    QStringList arguments = lineArguments;
    arguments << QStringLiteral("-c") << QStringLiteral("-f") << QStringLiteral("-S") << Hex32(image->start)
              << QStringLiteral("-w") << binary.fileName();
    if (options->verify)
        arguments << QStringLiteral("-v");
    if (options->runAddress)
        arguments << QStringLiteral("-g") << Hex32(*options->runAddress);
    arguments << line.path;
    ASay(QStringLiteral("Writing %1 bytes at %2").arg(image->bytes.size()).arg(Hex32(image->start)));
    const TrStm32FlashRun download = RunStm32Flash(program, arguments, relay);
    const TrDownloadVerdict verdict = DownloadVerdict(download.lines, download.exitCode, options->runAddress);
    ASay(verdict.line);
    return verdict.success ? ecDone : ecFailed;
}

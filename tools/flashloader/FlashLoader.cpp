/*
 * Carries out one upgrade from command line to exit code, as a chain of steps in which the first
 * failure says its line and ends the run. Arguments, device, firmware file, program and port are
 * checked before stm32flash runs at all. It then runs twice: once to identify the chip, once to
 * write the image. The second run builds on the first, because it continues the connection the
 * first one synchronised, so both get the same port, rate and mode.
 */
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

// ecBadParameter is for a command line that does not parse; a device name that is not found ends
// in ecFailed.
enum TeExitCode
{
    ecDone = 0,
    ecFailed = 1,
    ecBadParameter = 2
};

// Padded to eight digits: 0x8000000 gives "0x08000000".
QString Hex32(quint32 AValue)
{
    return QStringLiteral("0x%1").arg(AValue, 8, 16, QLatin1Char('0'));
}

QString Line(const char* AsLoaderLine, const QString& AsDetail)
{
    return QLatin1String(AsLoaderLine) + QStringLiteral(": ") + AsDetail;
}

// Hands stm32flash's own lines on as they come, marked as its.
std::function<void(const QString&)> Relay(const std::function<void(const QString&)>& ASay)
{
    // Captures ASay by value, so the returned function does not depend on the caller's reference
    // staying alive.
    return [ASay](const QString& AsLine) { ASay(QStringLiteral("stm32flash: ") + AsLine); };
}

// The stm32flash settings of the line: rate and mode, such as "-b 115200 -m 8e1".
QStringList LineArguments(const TrLoaderOptions& AOptions, char AcParity)
{
    // The parity is passed separately because RunFlashLoader may replace the one in the options by
    // 'n'.
    return {
        QStringLiteral("-b"), QString::number(AOptions.baud), QStringLiteral("-m"),
        QStringLiteral("%1%2%3").arg(AOptions.dataBits).arg(QLatin1Char(AcParity)).arg(AOptions.stopBits)};
}

// Lets stm32flash connect and report the chip; true when it is ATarget.
bool IsTheNamedChip(const QString& AsProgram, const QStringList& ALineArguments, const QString& AsPort,
                    const TrLoaderTarget& ATarget, const std::function<void(const QString&)>& ASay)
{
    using namespace LoaderLines;
    ASay(QStringLiteral("Connecting to the boot loader on %1 (stm32flash %2)")
             .arg(AsPort, ALineArguments.join(' ')));
    // Without an action option stm32flash only connects and prints what it finds, so this run
    // leaves the flash as it is.
    const TrStm32FlashRun probe = RunStm32Flash(AsProgram, ALineArguments + QStringList{AsPort}, Relay(ASay));
    if (!probe.started) {
        ASay(QStringLiteral("stm32flash could not be started: ") + probe.lines.join(' '));
        return false;
    }
    // The printed lines decide whether a chip answered, not the exit code; when they name none,
    // the same lines are used to word the failure.
    const std::optional<TrConnectedChip> chip = ConnectedChip(probe.lines);
    if (!chip) {
        ASay(ConnectionFailureLine(probe.lines, AsPort));
        return false;
    }
    // The image was checked against the flash of ATarget, so it must not go to a chip with another
    // ID.
    if (chip->productId != ATarget.productId) {
        ASay(Line(UnknownDevice, QStringLiteral("the chip answers with device ID 0x%1, but %2 is 0x%3")
                                     .arg(chip->productId, 4, 16, QLatin1Char('0'))
                                     .arg(QLatin1String(ATarget.name))
                                     .arg(ATarget.productId, 4, 16, QLatin1Char('0'))));
        return false;
    }
    return true;
}

// Lets stm32flash erase, write, verify (when asked) and start (when asked) the image.
bool Download(const QString& AsProgram, const QStringList& ALineArguments, const QString& AsPort,
              const TrFirmwareImage& AImage, const TrLoaderOptions& AOptions, const TrLoaderTarget& ATarget,
              const std::function<void(const QString&)>& ASay)
{
    // stm32flash would take a malformed hex file for a binary one without a word, so it gets the
    // image read and checked here, as a binary file at its address.
    QTemporaryFile binary;
    // stm32flash opens the file by name, so the bytes must have left Qt's write buffer by then;
    // without the flush it could read a short image. The object has to live until the run below is
    // over, because its destructor deletes the file.
    if (!binary.open() || binary.write(AImage.bytes) != AImage.bytes.size() || !binary.flush()) {
        ASay(QStringLiteral("cannot stage the image for stm32flash: ") + binary.errorString());
        return false;
    }
    // The boot loader is synchronised already: -c goes on without a second sync byte, which it
    // would take for a command.
    QStringList arguments = ALineArguments;
    // -f forces the binary parser even if the image bytes happen to look like hex text, and -S
    // gives the address, which a binary file cannot carry.
    arguments << QStringLiteral("-c") << QStringLiteral("-f") << QStringLiteral("-S") << Hex32(AImage.start)
              << QStringLiteral("-w") << binary.fileName();
    if (AOptions.verify)
        arguments << QStringLiteral("-v");
    // Tests whether an address was given, not its value, so a given address of 0 is passed on too.
    if (AOptions.runAddress)
        arguments << QStringLiteral("-g") << Hex32(*AOptions.runAddress);
    arguments << AsPort;
    // Counts the widened image, so it can exceed the file size: a 10-byte binary at a word-aligned
    // address is reported as 12 bytes.
    ASay(QStringLiteral("Writing %1 bytes at %2").arg(AImage.bytes.size()).arg(Hex32(AImage.start)));
    const TrStm32FlashRun download = RunStm32Flash(AsProgram, arguments, Relay(ASay));
    if (!download.started) {
        ASay(QStringLiteral("stm32flash could not be started: ") + download.lines.join(' '));
        return false;
    }
    // Judged from the output and from what was asked for as well as from the exit code; the
    // resulting line is said on success and on failure alike.
    const TrDownloadVerdict verdict = DownloadVerdict(download.lines, download.exitCode, AOptions.verify,
                                                      AOptions.runAddress, ATarget.flashStart);
    ASay(verdict.line);
    return verdict.success;
}

} // namespace

int RunFlashLoader(const QStringList& AArguments, const std::function<void(const QString&)>& ASay)
{
    using namespace LoaderLines;
    // Shared by the first three steps; each failure returns at once, so a reason is never mixed
    // with that of another step.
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
    // From here on the port is named by line.path, in the messages and for stm32flash, no longer
    // by the option.
    const TrSerialLine line = CheckSerialLine(options->port, options->parity);
    if (!line.opened) {
        ASay(Line(PortUnusable, line.path + QStringLiteral(": ") + line.error));
        return ecFailed;
    }
    char parity = options->parity;
    // Both ends of the run must use a mode the line can carry: with 'n' in place of 'e', "8e1"
    // becomes "8n1".
    if (!line.keepsParity) {
        ASay(line.path + QStringLiteral(" cannot carry a parity bit (a pseudo-terminal): no parity is used"));
        parity = 'n';
    }
    const QStringList lineArguments = LineArguments(*options, parity);
    // Nothing is erased or written before this has succeeded, and Download's -c relies on the
    // synchronisation made here.
    if (!IsTheNamedChip(program, lineArguments, line.path, *target, ASay))
        return ecFailed;
    return Download(program, lineArguments, line.path, *image, *options, *target, ASay) ? ecDone : ecFailed;
}

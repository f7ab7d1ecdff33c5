/*
 * Carries one run from the argument list to an exit code. RunFlashLoader settles the options, the
 * target and the image before it touches the port, then splits by the target's protocol: FlashStm8
 * opens a link and talks to the boot loader over it, while the other targets go through two runs
 * of stm32flash, IsTheNamedChip and then Download. The second run relies on the first having
 * synchronised the boot loader, so their order is fixed. A helper that fails says why through ASay
 * itself, and its caller just picks the exit code.
 */
#include "FlashLoader.h"

#include "FirmwareImage.h"
#include "LoaderLines.h"
#include "LoaderOptions.h"
#include "LoaderTargets.h"
#include "SerialBootLink.h"
#include "SerialLine.h"
#include "Stm32FlashOutput.h"
#include "Stm32FlashProcess.h"
#include "Stm8Download.h"

#include <QTemporaryFile>

namespace {

// The code 2 covers arguments that do not parse, a run address outside an STM8 flash and echo mode
// on a target served by stm32flash. An unknown device or an unusable firmware file counts as a
// failed step, 1.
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

// Hands stm32flash's own lines on as they come, marked as its.
std::function<void(const QString&)> Relay(const std::function<void(const QString&)>& ASay)
{
    // ASay is captured by value, so the returned function stays usable after the reference passed
    // in is gone.
    return [ASay](const QString& AsLine) { ASay(QStringLiteral("stm32flash: ") + AsLine); };
}

// The stm32flash settings of the line: rate and mode, such as "-b 115200 -m 8e1".
QStringList LineArguments(const TrLoaderOptions& AOptions, char AcParity)
{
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
    // Given nothing but the line settings and the port, stm32flash connects and reports the chip
    // without writing, so a wrong device is found while its flash is still untouched.
    const TrStm32FlashRun probe = RunStm32Flash(AsProgram, ALineArguments + QStringList{AsPort}, Relay(ASay));
    if (!probe.started) {
        ASay(QStringLiteral("stm32flash could not be started: ") + probe.lines.join(' '));
        return false;
    }
    // The chip is known from the output lines alone. When they name none, the same lines are used
    // to word the reason for the failed connection.
    const std::optional<TrConnectedChip> chip = ConnectedChip(probe.lines);
    if (!chip) {
        ASay(ConnectionFailureLine(probe.lines, AsPort));
        return false;
    }
    // An image checked against one target's flash must not go to another chip, so a differing ID
    // ends the run before Download is reached.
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
    // The flush matters because another process opens the file by name: bytes still in this
    // process's buffer would be missing from what it reads. The object also has to live until that
    // process ends, since its destructor removes the file.
    if (!binary.open() || binary.write(AImage.bytes) != AImage.bytes.size() || !binary.flush()) {
        ASay(QStringLiteral("cannot stage the image for stm32flash: ") + binary.errorString());
        return false;
    }
    // The boot loader is synchronised already: -c goes on without a second sync byte, which it
    // would take for a command.
    QStringList arguments = ALineArguments;
    // A raw binary carries no address, so -S supplies it, and -f forces the binary parser whatever
    // the content looks like.
    arguments << QStringLiteral("-c") << QStringLiteral("-f") << QStringLiteral("-S") << Hex32(AImage.start)
              << QStringLiteral("-w") << binary.fileName();
    if (AOptions.verify)
        arguments << QStringLiteral("-v");
    if (AOptions.runAddress)
        arguments << QStringLiteral("-g") << Hex32(*AOptions.runAddress);
    arguments << AsPort;
    ASay(QStringLiteral("Writing %1 bytes at %2").arg(AImage.bytes.size()).arg(Hex32(AImage.start)));
    const TrStm32FlashRun download = RunStm32Flash(AsProgram, arguments, Relay(ASay));
    if (!download.started) {
        ASay(QStringLiteral("stm32flash could not be started: ") + download.lines.join(' '));
        return false;
    }
    // The exit code is judged together with the output lines and with what was asked for, so a run
    // without verification or without a start address is measured by its own goals.
    const TrDownloadVerdict verdict = DownloadVerdict(download.lines, download.exitCode, AOptions.verify,
                                                      AOptions.runAddress, ATarget.flashStart);
    ASay(verdict.line);
    return verdict.success;
}

// The port, when it can be opened; a pseudo-terminal carries no parity, which is said.
std::optional<TrSerialLine> UsableLine(const TrLoaderOptions& AOptions,
                                       const std::function<void(const QString&)>& ASay)
{
    const TrSerialLine line = CheckSerialLine(AOptions.port, AOptions.parity);
    if (!line.opened) {
        ASay(Line(LoaderLines::PortUnusable, line.path + QStringLiteral(": ") + line.error));
        return std::nullopt;
    }
    // This is a notice, not a failure: the line is still returned, and callers must look at
    // keepsParity and use 'n' in place of the requested parity.
    if (!line.keepsParity)
        ASay(line.path + QStringLiteral(" cannot carry a parity bit (a pseudo-terminal): no parity is used"));
    return line;
}

int FlashStm8(const TrLoaderOptions& AOptions, const TrLoaderTarget& ATarget, const TrFirmwareImage& AImage,
              const std::function<void(const QString&)>& ASay)
{
    using namespace LoaderLines;
    // One past the last flash address. With a start of 0x8000 and a size of 0x8000 it is 0x10000,
    // so a run address of 0xffff passes and 0x10000 is refused.
    const quint32 flashEnd = ATarget.flashStart + quint32(ATarget.flashSize);
    // The run address is checked with the image, before anything on the module changes.
    if (AOptions.runAddress &&
        (*AOptions.runAddress < ATarget.flashStart || *AOptions.runAddress >= flashEnd)) {
        ASay(Line(BadParameter,
                  QStringLiteral("run address %1 is outside the flash of %2 (%3-%4); nothing was "
                                 "erased or written")
                      .arg(Hex32(*AOptions.runAddress), QLatin1String(ATarget.name),
                           Hex32(ATarget.flashStart), Hex32(flashEnd - 1))));
        return ecBadParameter;
    }
    const std::optional<TrSerialLine> line = UsableLine(AOptions, ASay);
    if (!line)
        return ecFailed;
    // Uses the path that the port check returned, and drops the parity when the line cannot carry
    // it.
    TSerialBootLink link(line->path, AOptions.baud, line->keepsParity ? AOptions.parity : 'n',
                         AOptions.stopBits);
    QString why;
    if (!link.Open(&why)) {
        ASay(Line(LoaderLines::PortUnusable, line->path + QStringLiteral(": ") + why));
        return ecFailed;
    }
    return DownloadThroughStm8BootLoader(link, line->path, ATarget, AImage, AOptions, ASay) ? ecDone
                                                                                            : ecFailed;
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
    // Preset so that a failure which leaves the problem unset is reported as an unusable file
    // rather than a missing one.
    TeFirmwareProblem problem = fpUnusable;
    const std::optional<TrFirmwareImage> image =
        LoadFirmwareImage(options->file, options->loadAddress, *target, &problem, &why);
    if (!image) {
        ASay(Line(problem == fpMissing ? FileMissing : FileUnusable, why));
        return ecFailed;
    }
    // STM8 targets leave here, so neither the echo refusal nor the search for stm32flash below
    // applies to them.
    if (target->protocol == bpStm8)
        return FlashStm8(*options, *target, *image, ASay);
    if (options->echo) {
        ASay(Line(
            BadParameter,
            QStringLiteral("--ec ON: stm32flash has no echo mode for %1").arg(QLatin1String(target->name))));
        return ecBadParameter;
    }
    const QString program = Stm32FlashProgram();
    if (program.isEmpty()) {
        ASay(QStringLiteral("stm32flash is not installed; this loader needs it (Debian package stm32flash)"));
        return ecFailed;
    }
    const std::optional<TrSerialLine> line = UsableLine(*options, ASay);
    if (!line)
        return ecFailed;
    // Both runs get this same list, because the second goes on with the connection at the rate and
    // parity the first one set up.
    const QStringList lineArguments = LineArguments(*options, line->keepsParity ? options->parity : 'n');
    if (!IsTheNamedChip(program, lineArguments, line->path, *target, ASay))
        return ecFailed;
    return Download(program, lineArguments, line->path, *image, *options, *target, ASay) ? ecDone : ecFailed;
}

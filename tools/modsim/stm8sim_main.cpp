// tarvo-stm8sim: plays a module held in its STM8L boot loader for the serial firmware upgrade: the
// chip side of the STM8 UART boot-loader protocol on a pseudo-terminal, with the flash kept in a
// file. Prints "PTY <path>" first and "RUN <address> IN <bytes> OUT <bytes>" when the new firmware
// is started.
#include "BootSimCommandLine.h"
#include "Stm8PtyTarget.h"

#include <cstdio>

namespace {

// Reads an optional count. An option that was not given passes and leaves *AValue at its default;
// one that was given must be a whole number above zero, so 0, -3 and plain text are refused.
// *AValue is overwritten even then, so it must not be used after a false.
bool Count(const QCommandLineParser& AParser, const QCommandLineOption& AOption, qint64* AValue)
{
    if (!AParser.isSet(AOption))
        return true;
    bool ok = false;
    *AValue = AParser.value(AOption).toLongLong(&ok);
    return ok && *AValue > 0;
}

// "K" or "K:TIMES" for the refused write frames.
bool RefusedWrites(const QString& AsValue, TrStm8Chip* AChip)
{
    bool fromOk = false;
    // True from the start, because TIMES may be left out; nackWriteTimes then keeps the value the
    // chip came with.
    bool timesOk = true;
    AChip->nackWriteFrom = AsValue.section(':', 0, 0).toInt(&fromOk);
    if (AsValue.contains(':'))
        AChip->nackWriteTimes = AsValue.section(':', 1).toInt(&timesOk);
    // "3:2" passes as frame 3, two times, and "3:0" passes too, since 0 stands for all frames from
    // K on. "0" fails because frames count from 1, and "3:" fails because an empty TIMES is not a
    // number.
    return fromOk && timesOk && AChip->nackWriteFrom > 0 && AChip->nackWriteTimes >= 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    TBootSimCommandLine commandLine(
        QStringLiteral("Plays an STM8L (32 KiB of flash from 0x8000) held in its UART boot loader."));
    const QCommandLineOption flashKibOption("flash-kib", "Have N KiB of flash (default 32).", "N", "32");
    const QCommandLineOption protectedOption("read-protected",
                                             "Refuse Read, Write and Erase (read-out protection).");
    const QCommandLineOption stm32Option("answer-as-stm32", "Answer Get as an STM32 boot loader does.");
    const QCommandLineOption nackOption("nack-write",
                                        "Refuse write frame K (from 1), TIMES in a row (default 1, "
                                        "0: all from K on).",
                                        "K[:TIMES]");
    const QCommandLineOption dropInOption("drop-byte", "Lose the Nth byte sent to the chip.", "N");
    const QCommandLineOption dropOutOption("drop-reply-byte", "Lose the Nth byte the chip sends.", "N");
    const QCommandLineOption resetOption("reset-after", "Restart the chip after it received N bytes.", "N");
    const QCommandLineOption muteOption("mute-after", "Hear and say nothing more after N bytes received.",
                                        "N");
    const QCommandLineOption replyOption("reply-mode", "Echo every byte and wait for the host's echo of each "
                                                       "byte sent (single-wire line).");
    commandLine.Process(app, {flashKibOption, protectedOption, stm32Option, nackOption, dropInOption,
                              dropOutOption, resetOption, muteOption, replyOption});
    const QCommandLineParser& parser = commandLine.Parser();

    TStm8PtyTarget::TConfig config;
    const bool lineOk = commandLine.ReadLine(&config.line);
    bool sizeOk = false;
    // 32 gives 32768 bytes. Text that is not a number gives 0 and leaves sizeOk false, which the
    // check below catches.
    config.chip.flashSize = parser.value(flashKibOption).toInt(&sizeOk) * 1024;
    config.chip.readProtected = parser.isSet(protectedOption);
    config.chip.answersAsStm32 = parser.isSet(stm32Option);
    config.replyMode = parser.isSet(replyOption);
    // The upper limit, 0x8000 * 3, is 98304 bytes or 96 KiB. The helpers store values in config
    // while they check them, and the chain stops at the first failure, so config is complete only
    // when valid is true. RefusedWrites is called only for an option that was given, since it
    // would refuse an empty value.
    const bool valid = lineOk && sizeOk && config.chip.flashSize > 0 && config.chip.flashSize <= 0x8000 * 3 &&
                       (!parser.isSet(nackOption) || RefusedWrites(parser.value(nackOption), &config.chip)) &&
                       Count(parser, dropInOption, &config.dropByteIn) &&
                       Count(parser, dropOutOption, &config.dropByteOut) &&
                       Count(parser, resetOption, &config.resetAfter) &&
                       Count(parser, muteOption, &config.muteAfter);
    if (!valid) {
        std::fputs(
            "tarvo-stm8sim: --flash FILE is required; --baud, --flash-kib (up to 96), --drop-byte, "
            "--drop-reply-byte, --reset-after and --mute-after take positive numbers, --nack-write K[:TIMES] "
            "(see --help)\n",
            stderr);
        // Leaves before the target exists, so wrong arguments end with code 2 and no simulated
        // chip is started.
        return 2;
    }

    // Built only now, when every field of config has been filled in and checked.
    TStm8PtyTarget target(config);
    return RunBootSim("tarvo-stm8sim", commandLine, target);
}

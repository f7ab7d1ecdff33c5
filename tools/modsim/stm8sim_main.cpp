// tarvo-stm8sim: plays a module held in its STM8L boot loader for the serial firmware upgrade: the
// chip side of the STM8 UART boot-loader protocol on a pseudo-terminal, with the flash kept in a
// file. Prints "PTY <path>" first and "RUN <address> IN <bytes> OUT <bytes>" when the new firmware
// is started.
#include "QuitSignals.h"
#include "Stm8PtyTarget.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace {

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
    bool timesOk = true;
    AChip->nackWriteFrom = AsValue.section(':', 0, 0).toInt(&fromOk);
    if (AsValue.contains(':'))
        AChip->nackWriteTimes = AsValue.section(':', 1).toInt(&timesOk);
    return fromOk && timesOk && AChip->nackWriteFrom > 0 && AChip->nackWriteTimes >= 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Plays an STM8L (32 KiB of flash from 0x8000) held in its UART boot loader."));
    parser.addHelpOption();
    const QCommandLineOption flashOption("flash", "Keep the flash in FILE (made erased when missing).",
                                         "FILE");
    const QCommandLineOption linkOption("link", "Also make a symbolic link at PATH to the line.", "PATH");
    const QCommandLineOption baudOption("baud", "Let bytes cross the line at N baud, 8E1 (default 115200).",
                                        "N", "115200");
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
    const QCommandLineOption traceOption("trace", "Describe each command on standard error.");
    const QCommandLineOption lifelineOption("stdin-lifeline", "Exit when standard input reaches its end.");
    parser.addOptions({flashOption, linkOption, baudOption, flashKibOption, protectedOption, stm32Option,
                       nackOption, dropInOption, dropOutOption, resetOption, muteOption, replyOption,
                       traceOption, lifelineOption});
    parser.process(app);

    TStm8PtyTarget::TConfig config;
    config.flashPath = parser.value(flashOption);
    config.linkPath = parser.value(linkOption);
    bool baudOk = false;
    config.baud = parser.value(baudOption).toInt(&baudOk);
    bool sizeOk = false;
    config.chip.flashSize = parser.value(flashKibOption).toInt(&sizeOk) * 1024;
    config.chip.readProtected = parser.isSet(protectedOption);
    config.chip.answersAsStm32 = parser.isSet(stm32Option);
    config.replyMode = parser.isSet(replyOption);
    const bool valid = !config.flashPath.isEmpty() && baudOk && config.baud > 0 && sizeOk &&
                       config.chip.flashSize > 0 && config.chip.flashSize <= 0x8000 * 3 &&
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
        return 2;
    }

    WatchQuitRequests(&app, parser.isSet(lifelineOption), [] { QCoreApplication::quit(); });
    TStm8PtyTarget target(config);
    if (parser.isSet(traceOption)) {
        QObject::connect(&target, &TStm8PtyTarget::Event, [](const QString& AsLine) {
            std::fprintf(stderr, "tarvo-stm8sim: %s\n", qPrintable(AsLine));
        });
    }
    QObject::connect(&target, &TStm8PtyTarget::Running, [&target](quint32 AAddress) {
        std::printf("RUN 0x%08x IN %lld OUT %lld\n", AAddress, target.BytesIn(), target.BytesOut());
        std::fflush(stdout);
    });
    QString error;
    if (!target.Start(&error)) {
        std::fprintf(stderr, "tarvo-stm8sim: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("PTY %s\n", qPrintable(target.SlavePath()));
    std::fflush(stdout);
    return app.exec();
}

// tarvo-stm32sim: plays a module held in its boot loader for the serial firmware upgrade: the chip
// side of the USART boot-loader protocol on a pseudo-terminal, with the flash kept in a file. Prints
// "PTY <path>" first and "RUN <address> IN <bytes> OUT <bytes>" when the new firmware is started.
#include "QuitSignals.h"
#include "Stm32PtyTarget.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

// Checks the options, connects the outputs, then starts the target and serves it until a quit
// request. Exit code 2 means unusable options, 1 that the target could not start.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Plays an STM32L0 (device ID 0x417, 64 KiB of flash) held in its boot loader."));
    parser.addHelpOption();
    const QCommandLineOption flashOption("flash", "Keep the flash in FILE (made erased when missing).",
                                         "FILE");
    const QCommandLineOption linkOption("link", "Also make a symbolic link at PATH to the line.", "PATH");
    const QCommandLineOption baudOption("baud", "Let bytes cross the line at N baud, 8E1 (default 115200).",
                                        "N", "115200");
    const QCommandLineOption productIdOption("product-id", "Answer Get ID with HEX (default 417).", "HEX", "417");
    const QCommandLineOption traceOption("trace", "Describe each command on standard error.");
    const QCommandLineOption lifelineOption("stdin-lifeline", "Exit when standard input reaches its end.");
    parser.addOptions({flashOption, linkOption, baudOption, productIdOption, traceOption, lifelineOption});
    parser.process(app);

    TStm32PtyTarget::TConfig config;
    config.flashPath = parser.value(flashOption);
    config.linkPath = parser.value(linkOption);
    // A failed conversion gives 0. For the product ID that is also a number someone could ask for,
    // so only the flag tells the two apart.
    bool baudOk = false;
    config.baud = parser.value(baudOption).toInt(&baudOk);
    bool productIdOk = false;
    // Read as hexadecimal with or without a prefix: "417" gives 0x417, which is 1047. Values above
    // FFFF do not fit and clear the flag.
    config.chip.productId = parser.value(productIdOption).toUShort(&productIdOk, 16);
    if (config.flashPath.isEmpty() || !baudOk || config.baud <= 0 || !productIdOk) {
        std::fputs("tarvo-stm32sim: --flash FILE is required, --baud takes a positive number and "
                   "--product-id a hexadecimal one (see --help)\n",
                   stderr);
        return 2;
    }

    WatchQuitRequests(&app, parser.isSet(lifelineOption), [] { QCoreApplication::quit(); });
    TStm32PtyTarget target(config);
    // Both handlers are connected before Start(), so nothing the target reports from then on is
    // missed. The trace goes to standard error and leaves standard output to the PTY and RUN
    // lines.
    if (parser.isSet(traceOption)) {
        QObject::connect(&target, &TStm32PtyTarget::Event, [](const QString& AsLine) {
            std::fprintf(stderr, "tarvo-stm32sim: %s\n", qPrintable(AsLine));
        });
    }
    // The byte counts are read at the moment the firmware is started. The address is padded to
    // eight hex digits, so 0x8000000 prints as 0x08000000. The handler does not quit: the process
    // stays after a RUN line.
    QObject::connect(&target, &TStm32PtyTarget::Running, [&target](quint32 AAddress) {
        std::printf("RUN 0x%08x IN %lld OUT %lld\n", AAddress, target.BytesIn(), target.BytesOut());
        std::fflush(stdout);
    });
    QString error;
    if (!target.Start(&error)) {
        std::fprintf(stderr, "tarvo-stm32sim: %s\n", qPrintable(error));
        return 1;
    }
    // Only printed once the line is up; a failed start leaves standard output without a PTY line.
    std::printf("PTY %s\n", qPrintable(target.SlavePath()));
    std::fflush(stdout);
    return app.exec();
}

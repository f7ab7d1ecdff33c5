// tarvo-bootsim: plays the boot loader of one networked module for the firmware upgrade. Prints one
// line per event and, at the end, "BOOT OK <bytes> <sha256>" or "BOOT FAIL <reason>".
#include "bootloader_frontend.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Boot loader of a simulated networked module"));
    parser.addHelpOption();
    const QCommandLineOption interfaceOption("interface", "Interface the module is on.", "name");
    const QCommandLineOption ipOption("ip", "The module's address (wake-ups arrive here).", "address");
    const QCommandLineOption macOption("mac", "The module's MAC, 12 hex digits.", "mac");
    const QCommandLineOption tagOption("tag", "Firmware tag the module asks for (4 characters).", "tag",
                                       "TRV1");
    const QCommandLineOption otherMacOption("request-mac", "Put this MAC into the BOOTP request.", "mac");
    const QCommandLineOption configuredOption("configured", "Ask from the configured address, not 0.0.0.0.");
    const QCommandLineOption neverAckOption("never-ack", "Never acknowledge a block.");
    const QCommandLineOption outOption("out", "Write the received image here.", "file");
    const QCommandLineOption timeoutOption("timeout", "Give up after this many seconds.", "s", "60");
    const QCommandLineOption repeatReadOption(
        "repeat-read", "Take the first TFTP read request for lost and send it again from a new port after "
                       "this many milliseconds.", "ms", "0");
    const QCommandLineOption ackDelayOption("ack-delay", "Hold each TFTP acknowledgement but the last this "
                                                         "many milliseconds.", "ms", "0");
    parser.addOptions({interfaceOption, ipOption, macOption, tagOption, otherMacOption, configuredOption,
                       neverAckOption, outOption, timeoutOption, repeatReadOption, ackDelayOption});
    parser.process(app);

    TBootLoaderFrontEnd::TConfig config;
    config.Interface = parser.value(interfaceOption);
    config.Ip = QHostAddress(parser.value(ipOption));
    config.Loader.Mac = QByteArray::fromHex(parser.value(macOption).toLatin1());
    config.Loader.RequestMac = QByteArray::fromHex(parser.value(otherMacOption).toLatin1());
    config.Loader.Tag = parser.value(tagOption).toLatin1();
    config.Loader.NeverAck = parser.isSet(neverAckOption);
    config.FromConfiguredAddress = parser.isSet(configuredOption);
    config.RepeatReadAfterMs = parser.value(repeatReadOption).toInt();
    config.AckDelayMs = parser.value(ackDelayOption).toInt();
    if (config.Interface.isEmpty() || config.Ip.isNull() || config.Loader.Mac.size() != 6) {
        std::fputs("tarvo-bootsim: --interface, --ip and --mac are required (see --help)\n", stderr);
        return 2;
    }

    auto print = [](const QString& ALine) {
        std::printf("%s\n", qPrintable(ALine));
        std::fflush(stdout);
    };
    TBootLoaderFrontEnd loader(config);
    QObject::connect(&loader, &TBootLoaderFrontEnd::Event, print);
    QObject::connect(
        &loader, &TBootLoaderFrontEnd::Finished,
        [&](bool ASuccess, const QByteArray& AImage, const QString& AsWhy) {
            if (ASuccess && parser.isSet(outOption)) {
                QFile out(parser.value(outOption));
                if (out.open(QIODevice::WriteOnly))
                    out.write(AImage);
            }
            print(ASuccess ? QStringLiteral("BOOT OK %1 %2")
                                 .arg(AImage.size())
                                 .arg(QString::fromLatin1(
                                     QCryptographicHash::hash(AImage, QCryptographicHash::Sha256).toHex()))
                           : QStringLiteral("BOOT FAIL ") + AsWhy);
            QCoreApplication::exit(ASuccess ? 0 : 1);
        });
    QString error;
    if (!loader.Start(&error)) {
        std::fprintf(stderr, "tarvo-bootsim: %s\n", qPrintable(error));
        return 1;
    }
    print(QStringLiteral("READY"));
    QTimer::singleShot(parser.value(timeoutOption).toInt() * 1000, [&] {
        print(QStringLiteral("BOOT FAIL timed out"));
        QCoreApplication::exit(1);
    });
    return app.exec();
}

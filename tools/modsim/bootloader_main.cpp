// tarvo-bootsim: plays the boot loaders of networked modules for the firmware upgrade. Prints one
// line per event and, at each module's end, "BOOT OK <bytes> <sha256>" or "BOOT FAIL <reason>".
#include "QuitSignals.h"
#include "bootloader_thread.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <openssl/evp.h>
#include <vector>

namespace {

// OpenSSL's SHA-256 uses the processor's SHA instructions, ten times faster here than Qt's own: many
// modules end within a few milliseconds, and the digests must not take the processors from the tool.
QByteArray ImageSha256(const QByteArray& AImage)
{
    // Room for the longest digest OpenSSL knows; SHA-256 fills 32 bytes of it, and the truncate
    // below drops the uninitialized rest.
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int size = 0;
    EVP_Digest(AImage.constData(), size_t(AImage.size()), reinterpret_cast<unsigned char*>(digest.data()),
               &size, EVP_sha256(), nullptr);
    digest.truncate(int(size));
    return digest;
}

} // namespace

// Builds one configuration from the options, derives each module's own from it, starts the modules
// one by one on their threads and then runs the event loop until the last has finished, the time
// is up or it is asked to quit. Exit code 0 means that every module succeeded, 1 that one failed
// or the run was cut short, 2 that the arguments cannot be used.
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
        "repeat-read",
        "Take the first TFTP read request for lost and send it again from a new port after "
        "this many milliseconds.",
        "ms", "0");
    const QCommandLineOption ackDelayOption("ack-delay",
                                            "Hold each TFTP acknowledgement but the last this "
                                            "many milliseconds.",
                                            "ms", "0");
    const QCommandLineOption modulesOption("modules",
                                           "Play N modules, on consecutive addresses and MACs from "
                                           "--ip and --mac; each line then starts with the MAC.",
                                           "n", "1");
    const QCommandLineOption moduleTagOption("module-tag",
                                             "Module K (from 0) asks for this tag instead (may be "
                                             "repeated).",
                                             "k=tag");
    const QCommandLineOption moduleNeverAckOption("module-never-ack",
                                                  "Module K (from 0) never acknowledges a "
                                                  "block (may be repeated).",
                                                  "k");
    const QCommandLineOption lifelineOption = StdinLifelineOption();
    parser.addOptions({interfaceOption, ipOption, macOption, tagOption, otherMacOption, configuredOption,
                       neverAckOption, outOption, timeoutOption, repeatReadOption, ackDelayOption,
                       modulesOption, moduleTagOption, moduleNeverAckOption, lifelineOption});
    parser.process(app);
    // Asked to end before every module did: not all of them were upgraded.
    WatchQuitRequests(&app, parser.isSet(lifelineOption), [] { QCoreApplication::exit(1); });

    TBootLoaderFrontEnd::TConfig config;
    config.Interface = parser.value(interfaceOption);
    config.Ip = QHostAddress(parser.value(ipOption));
    // fromHex skips characters that are not hex digits, so a MAC written with colons works as
    // well; the size check below asks for exactly 6 bytes.
    config.Loader.Mac = QByteArray::fromHex(parser.value(macOption).toLatin1());
    // Stays empty without the option, and the front end then sends the request from the module's
    // own MAC.
    config.Loader.RequestMac = QByteArray::fromHex(parser.value(otherMacOption).toLatin1());
    config.Loader.Tag = parser.value(tagOption).toLatin1();
    config.Loader.NeverAck = parser.isSet(neverAckOption);
    config.FromConfiguredAddress = parser.isSet(configuredOption);
    config.RepeatReadAfterMs = parser.value(repeatReadOption).toInt();
    config.AckDelayMs = parser.value(ackDelayOption).toInt();
    // Text that is not a number becomes 0 here and is refused by the check below.
    const int modules = parser.value(modulesOption).toInt();
    if (config.Interface.isEmpty() || config.Ip.isNull() || config.Loader.Mac.size() != 6 || modules < 1) {
        std::fputs("tarvo-bootsim: --interface, --ip and --mac are required, --modules at least 1 (see "
                   "--help)\n",
                   stderr);
        return 2;
    }

    // Results of a single module are written as they always were; several carry their MAC.
    auto print = [modules](const QByteArray& AMac, const QString& ALine) {
        const QString line = modules > 1 ? QString::fromLatin1(AMac.toHex().toUpper()) + u' ' + ALine : ALine;
        std::printf("%s\n", qPrintable(line));
        // Output to a pipe is held in a buffer, so without the flush a program waiting for a line
        // would not see it in time.
        std::fflush(stdout);
    };
    // The finished callback changes these two by reference. It needs no lock, since the threads
    // deliver their signals to app's thread, and both outlive the loaders, which are declared
    // later and so destroyed first.
    int running = modules;
    bool allOk = true;
    auto finished = [&](const QByteArray& AMac, bool ASuccess, const QByteArray& AImage,
                        const QString& AsWhy) {
        if (ASuccess && parser.isSet(outOption)) {
            QFile out(parser.value(outOption));
            if (out.open(QIODevice::WriteOnly))
                out.write(AImage);
        }
        print(AMac, ASuccess ? QStringLiteral("BOOT OK %1 %2")
                                   .arg(AImage.size())
                                   .arg(QString::fromLatin1(ImageSha256(AImage).toHex()))
                             : QStringLiteral("BOOT FAIL ") + AsWhy);
        // One failure keeps allOk false for good, whatever the later modules report.
        allOk = allOk && ASuccess;
        // With 3 modules running goes 3, 2, 1, 0, and only the third result ends the event loop.
        if (--running == 0)
            QCoreApplication::exit(allOk ? 0 : 1);
    };
    // Destroying an element interrupts its thread and waits for it, so every return from main
    // below ends the modules already started.
    std::vector<std::unique_ptr<TBootLoaderThread>> loaders;
    for (int i = 0; i < modules; ++i) {
        TBootLoaderFrontEnd::TConfig own = config;
        own.Ip = QHostAddress(config.Ip.toIPv4Address() + quint32(i));
        // Counted up as one 48-bit number, so a carry passes into the next byte: for module 1,
        // 0200000001ff becomes 020000000200.
        const quint64 mac = config.Loader.Mac.toHex().toULongLong(nullptr, 16) + quint64(i);
        // number() drops leading zeros, and the padding brings them back; without it a MAC
        // beginning with 00 would come out shorter than 6 bytes.
        own.Loader.Mac = QByteArray::fromHex(QByteArray::number(mac, 16).rightJustified(12, '0'));
        // "2=ABCD" gives module 2 the tag ABCD. All after the first = is the tag, and when a
        // module is named twice the later entry wins.
        for (const QString& tag : parser.values(moduleTagOption))
            if (tag.section(u'=', 0, 0).toInt() == i)
                own.Loader.Tag = tag.section(u'=', 1).toLatin1();
        // --never-ack holds for all modules, and this option can only add to it. The index is
        // compared as text, so module 2 must be given as 2, not 02.
        own.Loader.NeverAck =
            own.Loader.NeverAck || parser.values(moduleNeverAckOption).contains(QString::number(i));
        // Copied into the callbacks, because own is gone after this turn of the loop while they
        // run later.
        const QByteArray ownMac = own.Loader.Mac;
        auto loader = std::make_unique<TBootLoaderThread>(
            own, &app, [print, ownMac](const QString& ALine) { print(ownMac, ALine); },
            [finished, ownMac](bool ASuccess, const QByteArray& AImage, const QString& AsWhy) {
                finished(ownMac, ASuccess, AImage, AsWhy);
            });
        QString error;
        // Returns only when the module listens or has failed to, so a bind error ends the program
        // before READY is printed.
        if (!loader->StartModule(&error)) {
            std::fprintf(stderr, "tarvo-bootsim: %s: %s\n", qPrintable(own.Ip.toString()), qPrintable(error));
            return 1;
        }
        loaders.push_back(std::move(loader));
    }
    // Every module's sockets are bound by now, so a wake-up sent after this line finds its port
    // open.
    std::printf("READY\n");
    std::fflush(stdout);
    // One limit for all modules together, counted from READY and not from each wake-up; the
    // default 60 becomes 60000 ms.
    QTimer::singleShot(parser.value(timeoutOption).toInt() * 1000, [&] {
        std::printf("BOOT FAIL timed out\n");
        std::fflush(stdout);
        QCoreApplication::exit(1);
    });
    return app.exec();
}

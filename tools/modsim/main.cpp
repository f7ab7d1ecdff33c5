// tarvo-modsim: plays Tarvo LoRa modules so the configuration tool and its tests have a device to
// talk to without hardware. See --help and the README's "Module simulator" section.
#include "PtyModule.h"
#include "QuitSignals.h"
#include "SimOptions.h"
#include "UdpFrontEnd.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QString error;
    // No options and no error text means that help was asked for: it goes to standard output with
    // exit code 0. With an error text the exit code is 2.
    const auto options = ParseSimOptions(app.arguments().mid(1), &error);
    if (!options) {
        if (error.isEmpty()) {
            std::fputs(qPrintable(SimHelpText()), stdout);
            return 0;
        }
        std::fprintf(stderr, "tarvo-modsim: %s (see --help)\n", qPrintable(error));
        return 2;
    }

    WatchQuitRequests(&app, options->stdinLifeline, [] { QCoreApplication::quit(); });

    // Declared outside the block so that the module lives until the event loop has ended.
    std::unique_ptr<TPtyModule> pty;
    if (options->playPty) {
        TPtyModule::TConfig config;
        config.linkPath = options->linkPath;
        config.statePath = options->statePath;
        config.baud = options->baud;
        config.identity = options->identity;
        config.misbehaviour = options->misbehaviour;
        pty = std::make_unique<TPtyModule>(config);
        if (!pty->Start(&error)) {
            std::fprintf(stderr, "tarvo-modsim: %s\n", qPrintable(error));
            return 1;
        }
        // Unplugging the serial module ends the whole process, including any network modules
        // started below.
        QObject::connect(pty.get(), &TPtyModule::Unplugged, &app, &QCoreApplication::quit);
        // Printed only after Start() has succeeded, so a reader of this line can open the path at
        // once; the flush gets it through a pipe.
        std::printf("PTY %s\n", qPrintable(pty->SlavePath()));
        std::fflush(stdout);
    }

    // The front end is given a plain pointer to the modules. Declared second, it is destroyed
    // first and never outlives them.
    std::unique_ptr<TNetModules> netModules;
    std::unique_ptr<TUdpFrontEnd> udp;
    if (!options->udpAddresses.isEmpty()) {
        netModules = std::make_unique<TNetModules>(options->udpAddresses, options->searchWord,
                                                   options->baseName, options->identity.version,
                                                   options->misbehaviour, options->moduleVersions);
        udp = std::make_unique<TUdpFrontEnd>(netModules.get(), options->udpPort, options->stateDir);
        if (!udp->Start(&error)) {
            std::fprintf(stderr, "tarvo-modsim: %s\n", qPrintable(error));
            return 1;
        }
        // One line per module, all with the same port, since the modules differ by address.
        for (int i = 0; i < netModules->Count(); ++i)
            std::printf("UDP %s:%u %s\n", qPrintable(netModules->Module(i).identity.ip), options->udpPort,
                        qPrintable(netModules->Module(i).identity.mac));
        std::fflush(stdout);
    }
    return app.exec();
}

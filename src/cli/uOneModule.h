#pragma once

#include "uModuleLinks.h"

#include <QString>
#include <memory>

class TCliArgs;
class TConsoleLogSink;
class TModuleSession;

// The module a read, write or at command talks to: on the serial port of --port, or the network
// module of --udp MAC, found by a search. The port or the transport stays open while this lives.
class TOneModule
{
public:
    static void AddOptions(TCliArgs& AArgs);

    // Throws ECliError: a bad option (ecUsage), a port that cannot be opened, no module with that
    // MAC (ecNoLink).
    explicit TOneModule(const TCliArgs& AArgs);
    ~TOneModule();

    TModuleSession& Session();
    bool IsSerial() const { return FSerial != nullptr; }
    // The serial port, or the module's IP address.
    QString Link() const { return FsLink; }
    // The MAC of a network module; empty on a serial port.
    QString Mac() const { return FsMac; }

private:
    std::unique_ptr<TConsoleLogSink> FLog;
    std::unique_ptr<TSerialLink> FSerial;
    std::unique_ptr<TNetworkLink> FNetwork;
    std::unique_ptr<TModuleSession> FNetSession;
    QString FsLink;
    QString FsMac;
};

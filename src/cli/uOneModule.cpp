#include "uOneModule.h"

#include "uCliArgs.h"
#include "uCliError.h"
#include "uConsole.h"
#include "uDevice.h"
#include "uModuleSession.h"

void TOneModule::AddOptions(TCliArgs& AArgs)
{
    AArgs.AddSerialLine();
    AArgs.Add({"udp",
               "Talk to the network module with this MAC, found by a search, instead of a serial port.",
               "MAC"});
    AArgs.AddSearch(QStringLiteral("udp-port"), QStringLiteral("udp-wait"));
    AArgs.AddAnswerPacing();
    AArgs.AddVerbose();
}

TOneModule::TOneModule(const TCliArgs& AArgs)
    : FLog(std::make_unique<TConsoleLogSink>(AArgs.Verbose()))
{
    AArgs.RequireOneOf({QStringLiteral("port"), QStringLiteral("udp")});
    TLogSink* log = AArgs.Verbose() ? FLog.get() : nullptr;
    if (AArgs.IsSet(QStringLiteral("port"))) {
        FsLink = AArgs.Value(QStringLiteral("port"));
        FSerial = std::make_unique<TSerialLink>(AArgs.SerialLine(FsLink), log, AArgs.Pacing());
        return;
    }
    const QString mac = AArgs.Mac(QStringLiteral("udp"));
    const TSearchOptions search = AArgs.Search();
    FNetwork = std::make_unique<TNetworkLink>(search, log, AArgs.Pacing());
    FNetwork->Search([&] { return FNetwork->Find(mac) != nullptr; });
    TDevice* device = FNetwork->Find(mac);
    if (!device) {
        for (const QString& note : FNetwork->SearchNotes())
            PrintErr(note);
        throw ECliError(ecNoLink,
                        QStringLiteral("no module with MAC %1 answered the search for \"%2\" on UDP port %3 "
                                       "within %4 ms; %5")
                            .arg(mac, search.sWord)
                            .arg(search.iPort)
                            .arg(FNetwork->ListenedMs())
                            .arg(FNetwork->WaitLongerHint()));
    }
    FsLink = device->DsIp();
    FsMac = device->DsMac();
    FNetSession = FNetwork->Session(*device);
}

// Members go in reverse order of declaration: the session before the network link that made it,
// and the log sink last, since the links were given a pointer to it.
TOneModule::~TOneModule() = default;

TModuleSession& TOneModule::Session()
{
    return FSerial ? FSerial->Session() : *FNetSession;
}

#pragma once

#include "uTRX.h"
#include "uTrxParams.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class TDevice;
class TDeviceEvents;
class TLogSink;
class TModuleSession;
class TUartTrx;
class TUdpTrx;

// How long a module has to answer one transmission before it is sent again (longer for a module
// seen to answer slowly), and how often an order is sent again before it has timed out.
struct TAnswerPacing
{
    quint32 iTimeoutMs = TTrx::DefaultTmrIntervalMs;
    int iRetries = TTrx::DefaultReSendNum;
};

// A module on a serial port, the port open while this lives. Lives on the thread that made it.
// Orders go out as soon as the previous answer is complete.
class TSerialLink
{
public:
    // Throws ECliError (ecNoLink) when the port cannot be opened. ALog: where the transport logs,
    // or nullptr.
    TSerialLink(const TrOpenCom& ALine, TLogSink* ALog, const TAnswerPacing& APacing = {});
    ~TSerialLink();

    TModuleSession& Session() { return *FSession; }
    QString PortName() const { return FsPortName; }

private:
    QString FsPortName;
    std::unique_ptr<TUartTrx> FTrx;
    std::unique_ptr<TDeviceEvents> FEvents;
    std::unique_ptr<TModuleSession> FSession;
};

struct TSearchOptions
{
    QString sWord;
    quint16 iPort = 0;
    int iWaitMs = 0;
};

// The modules that answer a network search, each reached through the binding that heard it.
class TNetworkLink
{
public:
    TNetworkLink(const TSearchOptions& AOptions, TLogSink* ALog, const TAnswerPacing& APacing = {});
    ~TNetworkLink();

    // Broadcasts the search word and takes answers for the search's wait, or until AEnough says the
    // modules wanted have answered. Throws ECliError (ecNoLink) when the search cannot be sent.
    void Search(const std::function<bool()>& AEnough = {});
    // In the order they answered.
    QList<TDevice*> Devices() const;
    // The first module with this MAC (12 hexadecimal digits, either case), or nullptr.
    TDevice* Find(const QString& AsMac) const;
    // A session with one of the found modules; sessions share the link's transport and events.
    std::unique_ptr<TModuleSession> Session(TDevice& ADev);

private:
    TSearchOptions FOptions;
    std::unique_ptr<TUdpTrx> FTrx;
    std::unique_ptr<TDeviceEvents> FEvents;
};

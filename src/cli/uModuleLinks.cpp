/*
 * Opens a serial or UDP transport and builds the events and the sessions on top of it. The order
 * matters: transport, events, session, and the reverse when a link goes, because each refers to
 * the ones before it. The serial link has its one session ready from the start; the network link
 * needs Search first, and makes a session for a device it found.
 */
#include "uModuleLinks.h"

#include "uCliError.h"
#include "uDeviceEvents.h"
#include "uModuleSession.h"
#include "uPortDiagnosis.h"
#include "uUartTrx.h"
#include "uUdpTrx.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int MinChunkGapMs = 5;

} // namespace

TSerialLink::TSerialLink(const TrOpenCom& ALine, TLogSink* ALog, const TAnswerPacing& APacing)
    : FsPortName(ALine.sComName)
    , FTrx(std::make_unique<TUartTrx>(nullptr, APacing.iTimeoutMs, APacing.iRetries))
{
    // The transport puts replies together and the session waits for every answer, so neither the
    // window's pause after a send nor its long gap that ends a received chunk is needed. Four
    // characters' time still keeps the handshake's "a" and "+OK" whole.
    FTrx->SetPostSendWaitMs(0);
    // Ten bits to a character, rounded up to whole milliseconds: 9600 baud gives 1 + 1 = 2 and a
    // gap of 8 ms, while 115200 gives 0 + 1 = 1, where the minimum of 5 ms wins over 4. A rate of
    // 0 counts as 1, to avoid dividing by zero.
    const int characterMs = int(10000 / std::max<quint32>(ALine.BaudRate, 1)) + 1;
    FTrx->Comm().SetChunkGapMs(std::max(MinChunkGapMs, 4 * characterMs));
    if (ALog)
        FTrx->CreatLogCtrl(ALog);
    FTrx->SetTrxParam(ALine);
    if (!FTrx->SetIsActive(true))
        throw ECliError(ecNoLink, QStringLiteral("cannot open serial port \"%1\": %2")
                                      .arg(FsPortName, DiagnosePortOpenFailure(FsPortName)));
    FEvents = std::make_unique<TDeviceEvents>(*FTrx);
    FSession = std::make_unique<TModuleSession>(*FTrx, ALine, *FEvents);
}

TSerialLink::~TSerialLink()
{
    // The session's destructor still calls Forget on the events, so it has to go before them.
    FSession.reset();
    FEvents.reset();
    FTrx->SetIsActive(false);
}

TNetworkLink::TNetworkLink(const TSearchOptions& AOptions, TLogSink* ALog, const TAnswerPacing& APacing)
    : FOptions(AOptions)
    , FTrx(std::make_unique<TUdpTrx>(nullptr, APacing.iTimeoutMs, APacing.iRetries))
{
    if (ALog)
        FTrx->CreatLogCtrl(ALog);
    FTrx->SetTrxParam(TrUdpTrxParam{AOptions.sWord, AOptions.iPort, AOptions.iPort});
    FEvents = std::make_unique<TDeviceEvents>(*FTrx);
}

TNetworkLink::~TNetworkLink()
{
    FEvents.reset();
    FTrx->SetIsActive(false);
}

void TNetworkLink::Search(const std::function<bool()>& AEnough)
{
    QEventLoop loop;
    // The handler refers to the local loop and to AEnough, so it is taken off again on both ways
    // out.
    FTrx->RegisterOnNewDev([&](TDevice*) {
        if (AEnough && AEnough())
            loop.quit();
    });
    FTrx->Search();
    if (!FTrx->GetIsActive()) {
        FTrx->RegisterOnNewDev({});
        const QString why = FTrx->UdpSvr().LastFailure();
        throw ECliError(ecNoLink, why.isEmpty()
                                      ? QStringLiteral("cannot send the search: this computer has no "
                                                       "IPv4 address")
                                      : QStringLiteral("cannot send the search: ") + why);
    }
    // An answer taken while Search ran would have quit a loop not yet running, which has no
    // effect, so the test is repeated before waiting.
    if (!AEnough || !AEnough()) {
        QTimer::singleShot(FOptions.iWaitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    FTrx->RegisterOnNewDev({});
}

QList<TDevice*> TNetworkLink::Devices() const
{
    QList<TDevice*> devices;
    for (int i = 0; i < FTrx->Devices().Count(); ++i)
        devices << FTrx->Devices().GetItem(i);
    return devices;
}

TDevice* TNetworkLink::Find(const QString& AsMac) const
{
    for (TDevice* device : Devices())
        if (device->DsMac().compare(AsMac, Qt::CaseInsensitive) == 0)
            return device;
    return nullptr;
}

std::unique_ptr<TModuleSession> TNetworkLink::Session(TDevice& ADev)
{
    // The session refers to this link's transport and events: its owner must let it go before the
    // link.
    return std::make_unique<TModuleSession>(*FTrx, ADev, *FEvents);
}

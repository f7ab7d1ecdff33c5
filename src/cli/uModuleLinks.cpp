#include "uModuleLinks.h"

#include "uCliError.h"
#include "uDeviceEvents.h"
#include "uModuleSession.h"
#include "uUartTrx.h"
#include "uUdpTrx.h"

#include <QEventLoop>
#include <QTimer>

TSerialLink::TSerialLink(const TrOpenCom& ALine, TLogSink* ALog)
    : FsPortName(ALine.sComName)
    , FTrx(std::make_unique<TUartTrx>())
{
    if (ALog)
        FTrx->CreatLogCtrl(ALog);
    FTrx->SetTrxParam(ALine);
    if (!FTrx->SetIsActive(true))
        throw ECliError(ecNoLink,
                        QStringLiteral("cannot open serial port \"%1\" (missing, busy, or no permission)")
                            .arg(FsPortName));
    FEvents = std::make_unique<TDeviceEvents>(*FTrx);
    FSession = std::make_unique<TModuleSession>(*FTrx, ALine, *FEvents);
}

TSerialLink::~TSerialLink()
{
    FSession.reset();
    FEvents.reset();
    FTrx->SetIsActive(false);
}

TNetworkLink::TNetworkLink(const TSearchOptions& AOptions, TLogSink* ALog)
    : FOptions(AOptions)
    , FTrx(std::make_unique<TUdpTrx>())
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
    FTrx->RegisterOnNewDev([&](TDevice*) {
        if (AEnough && AEnough())
            loop.quit();
    });
    FTrx->Search();
    if (!FTrx->GetIsActive()) {
        FTrx->RegisterOnNewDev({});
        throw ECliError(ecNoLink, QStringLiteral("cannot send the search: UDP port %1 is taken by another "
                                                 "program, or this computer has no IPv4 address")
                                      .arg(FOptions.iPort));
    }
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
    return std::make_unique<TModuleSession>(*FTrx, ADev, *FEvents);
}

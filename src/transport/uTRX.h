#pragma once

#include "uDevice.h"
#include "uParseIntf.h"
#include "uSendIntf.h"

#include <QObject>
#include <functional>
#include <memory>

class QTimer;

// Common base of the transports: the device list, the send timer that walks every device's queue
// one step per tick, and the turning of received text into order outcomes and new devices.
// A subclass adds the wire: it transmits in DoSendText and hands received text to
// PerformParseOrder or PerformParseSearch. Everything runs on the thread that owns the object.
class TTrx : public QObject, public ISend
{
    Q_OBJECT
public:
    static constexpr quint32 DefaultTmrIntervalMs = 1000;
    static constexpr int DefaultReSendNum = 3;

    explicit TTrx(QObject* AOwner = nullptr, quint32 AiTmrIntervalMs = DefaultTmrIntervalMs,
                  int AiReSendNum = DefaultReSendNum);
    ~TTrx() override;

    TDevices& Devices() { return *FDevices; }
    int iReSendNum() const { return FiReSendNum; }

    TDevices& GetDevices() override { return *FDevices; }
    void SetQueueParams(quint32 AiTmrIntervalMs, int AiReSendNum) override;

    void SendStrToDev(TDevice* ADev, const QString& AsStr) override;
    void SendOrderToDev(TDevice* ADev, TOrder* AOrder) override;
    void SendOrdersToDev(TDevice* ADev, TOrders& AOrders, quint16 AiMaxSendCount, int AiDelayMs) override;
    void SendStrToDevs(const QString& AsStr) override;
    void SendOrderToDevs(TOrder* AOrder) override;
    void SendOrdersToDevs(TOrders& AOrders, quint16 AiMaxSendCount, int AiDelayMs) override;

    void RegisterOnNewDev(TNewDevEvent ANewDev) override;
    void RegisterOnRcvQuery(TRcvQueryEvent ARcvQuery) override;
    void RegisterOnRcvSave(TRcvSaveEvent ARcvSave) override;
    void RegisterOnRcvStr(TRcvStrEvent ARcvStr) override;

    // Text received from a known device: published through OnRcvStr, then judged against the order
    // the device waits for.
    void PerformParseOrder(TDevice* ADev, const QString& AsRcv);
    // A datagram from a peer that is not in the device list: a search reply, perhaps.
    void PerformParseSearch(const QString& AsRcv, const TrSocketBinding& ABinding);

    // One step of the send timer for every device. The timer is stopped meanwhile and started again
    // afterwards, even when a handler throws; the exception then reaches the caller.
    void tmrSendTimer();

protected:
    virtual void DoSendText(TDevice* ADev, const QString& AsStr);
    // Runs work that the event loop started (a tick, a received chunk). A handler's exception is
    // reported here instead of unwinding through the event loop, which Qt does not allow.
    static void GuardEventLoop(const std::function<void()>& AWork);
    // A transport whose search word changes reads search replies with a parser made for the new word.
    void SetParseSearch(std::shared_ptr<IParseSearch> AParser) { FIParseSearch = std::move(AParser); }

    TNewDevEvent OnNewDev;
    TRcvQueryEvent OnRcvQuery;
    TRcvSaveEvent OnRcvSave;
    TRcvStrEvent OnRcvStr;

private:
    void StepDevice(TDevice& ADev);
    void StepAnsweredDevice(TDevice& ADev);
    void ReportTimedOut(TDevice& ADev, TOrder& AOrder);
    void JudgeReply(TDevice& ADev, TOrder& AOrder);
    void RemoveIfHead(TDevice& ADev, const TOrder& AOrder);

    QTimer* tmrSend;
    int FiReSendNum;
    std::unique_ptr<TDevices> FDevices;
    std::shared_ptr<IParseOrder> FIParseOrder;
    std::shared_ptr<IParseSearch> FIParseSearch;
};

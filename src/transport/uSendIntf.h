#pragma once

#include "uDevice.h"
#include "uOrder.h"
#include "uTrxParams.h"

#include <QString>
#include <QtGlobal>
#include <functional>

class TLogSink;
class TRichEditCtrl;

// Outcome events. Each transport keeps one handler per event; registering again replaces it.
using TRcvQueryEvent = std::function<void(TDevice* ADev, TQueryOrder* AOrder)>;
// Reports set orders and management orders alike: AOrder->OrderClass() tells which, and a handler
// relies only on what both have (status and command word).
using TRcvSaveEvent = std::function<void(TDevice* ADev, TOrder* AOrder)>;
using TRcvStrEvent = std::function<void(TDevice* ADev, const QString& AsStr)>;
using TRcvCanStatusEvent = std::function<void(TDevice* ADev, quint8 ACanCmd, quint32 ACanValue)>;

// What the main window sees of a transport. The interface never owns the transport: a transport is
// a QObject owned by the window (its QObject parent), and the window keeps a plain, non-owning
// ISend* to the current one. The destructor is protected, so nobody deletes through it.
class ISend
{
public:
    ISend(const ISend&) = delete;
    ISend& operator=(const ISend&) = delete;

    // The device that single-device actions address; may be nullptr (network mode, none chosen).
    virtual TDevice* GetCurrentDev() = 0;
    virtual void SetCurrentDev(TDevice* ADev) = 0;
    virtual TDevices& GetDevices() = 0;
    // The text shown under the device list.
    virtual QString GetDevsHint() = 0;
    virtual void SetQueueParams(quint32 AiTmrIntervalMs, int AiReSendNum) = 0;
    virtual void SetTrxParam(const TTrxParam& AParam) = 0;
    virtual bool GetIsActive() = 0;
    // True when the transport is now in the state asked for.
    virtual bool SetIsActive(bool AbActive) = 0;
    virtual void Search() = 0;
    // Attaches a log controller to the transport's wire; the controller belongs to ARichEdit.
    virtual TRichEditCtrl* CreatLogCtrl(TLogSink* ARichEdit) = 0;
    virtual void SendStrToDev(TDevice* ADev, const QString& AsStr) = 0;
    virtual void SendStrToDevs(const QString& AsStr) = 0;
    virtual void SendOrderToDev(TDevice* ADev, TOrder* AOrder) = 0;
    virtual void SendOrdersToDev(TDevice* ADev, TOrders& AOrders, quint16 AiMaxSendCount, int AiDelayMs) = 0;
    virtual void SendOrderToDevs(TOrder* AOrder) = 0;
    virtual void SendOrdersToDevs(TOrders& AOrders, quint16 AiMaxSendCount, int AiDelayMs) = 0;
    // Runs ANext once the pause the line needs after the latest send has passed (at once when none
    // runs): what a caller does after a send waits there, while the send itself returns at once.
    virtual void AfterSendPause(std::function<void()> ANext) = 0;
    virtual void RegisterOnNewDev(TNewDevEvent ANewDev) = 0;
    virtual void RegisterOnRcvQuery(TRcvQueryEvent ARcvQuery) = 0;
    virtual void RegisterOnRcvSave(TRcvSaveEvent ARcvSave) = 0;
    virtual void RegisterOnRcvStr(TRcvStrEvent ARcvStr) = 0;
    virtual void RegisterOnCanStatus(TRcvCanStatusEvent ARcvCanStatus) = 0;

protected:
    ISend() = default;
    virtual ~ISend() = default;
};

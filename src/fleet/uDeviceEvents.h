#pragma once

#include "uSendIntf.h"

#include <QHash>
#include <QString>
#include <functional>

// A transport's outcome events, handed to whoever listens for the device they concern. A transport
// keeps one handler per event, so everything that talks to the modules of one transport shares one
// of these; it must outlive the traffic and unregisters from the transport when it goes.
class TDeviceEvents
{
public:
    struct TListener
    {
        std::function<void(TQueryOrder* AOrder)> OnQuery;
        // Set orders and management orders.
        std::function<void(TOrder* AOrder)> OnSave;
        std::function<void(const QString& AsText)> OnText;
    };

    explicit TDeviceEvents(ISend& ATrx);
    ~TDeviceEvents();
    TDeviceEvents(const TDeviceEvents&) = delete;
    TDeviceEvents& operator=(const TDeviceEvents&) = delete;

    void Listen(TDevice* ADev, TListener AListener);
    void Forget(TDevice* ADev);

private:
    ISend& FTrx;
    QHash<TDevice*, TListener> FListeners;
};

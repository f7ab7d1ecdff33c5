#include "uDeviceEvents.h"

TDeviceEvents::TDeviceEvents(ISend& ATrx)
    : FTrx(ATrx)
{
    // A listener may forget itself while it is called, so each call works on a copy.
    FTrx.RegisterOnRcvQuery([this](TDevice* ADev, TQueryOrder* AOrder) {
        const auto handler = FListeners.value(ADev).OnQuery;
        if (handler)
            handler(AOrder);
    });
    FTrx.RegisterOnRcvSave([this](TDevice* ADev, TOrder* AOrder) {
        const auto handler = FListeners.value(ADev).OnSave;
        if (handler)
            handler(AOrder);
    });
    FTrx.RegisterOnRcvStr([this](TDevice* ADev, const QString& AsText) {
        const auto handler = FListeners.value(ADev).OnText;
        if (handler)
            handler(AsText);
    });
}

TDeviceEvents::~TDeviceEvents()
{
    FTrx.RegisterOnRcvQuery({});
    FTrx.RegisterOnRcvSave({});
    FTrx.RegisterOnRcvStr({});
}

void TDeviceEvents::Listen(TDevice* ADev, TListener AListener)
{
    FListeners.insert(ADev, std::move(AListener));
}

void TDeviceEvents::Forget(TDevice* ADev)
{
    FListeners.remove(ADev);
}

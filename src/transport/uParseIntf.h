#pragma once

#include "uDevice.h"
#include "uOrder.h"
#include "uParam.h"
#include "uSocketBinding.h"

#include <QString>
#include <vector>

// Reads a network search reply. Held through std::shared_ptr.
class IParseSearch
{
public:
    virtual ~IParseSearch() = default;
    // The device the reply describes, added to ADevs; nullptr when the reply describes none.
    virtual TDevice* AddNewDev(TDevices& ADevs, const QString& AsText, const TrSocketBinding& ABinding) = 0;
};

// Matches received AT text to the order it answers and judges it. Held through std::shared_ptr.
class IParseOrder
{
public:
    virtual ~IParseOrder() = default;
    // The orders the text answers, each with its reply stored in sNewRcv; the orders stay owned by
    // the device's order list.
    virtual std::vector<TOrder*> GetArrOrder(TDevice& ADev, const QString& AsText) = 0;
    virtual TOrderStatus GetQueryOrder(TQueryOrder& AOrder, TOdrParams& AParams, const QString& AsText) = 0;
    virtual TOrderStatus GetSaveOrder(TOrder& AOrder, const QString& AsText) = 0;
    virtual TOrderStatus GetManagerOrder(TOrder& AOrder, const QString& AsText) = 0;
};

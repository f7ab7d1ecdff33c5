#include "uSerialModuleState.h"

#include "uPanelOrders.h"

void TSerialModuleState::PortReset()
{
    FbLost = false;
    FConfigMode = csUnknown;
}

void TSerialModuleState::PortLost()
{
    FbLost = true;
    FConfigMode = csUnknown;
}

void TSerialModuleState::HandshakeEnded(bool AbEntered)
{
    FConfigMode = AbEntered ? csEntered : csFailed;
}

void TSerialModuleState::LeaveSent()
{
    FConfigMode = csLeft;
}

void TSerialModuleState::OrderOutcome(const QString& AsWord, TOrderStatus AStatus)
{
    if (AsWord != RestartWord)
        return;
    // A restarted module runs with its new values, out of config mode; one that refused stays as
    // it was; a restart never answered may have happened or not.
    if (AStatus == osSuccess)
        FConfigMode = csLeft;
    else if (AStatus == osRequestTimedOut || AStatus == osNotConfirmed)
        FConfigMode = csUnknown;
}

TSerialModuleState::TPortState TSerialModuleState::Port(bool AbActive) const
{
    if (FbLost)
        return psLost;
    return AbActive ? psOpen : psClosed;
}

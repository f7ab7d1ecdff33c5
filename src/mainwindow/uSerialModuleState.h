#pragma once

#include "uOrder.h"

#include <QString>

// What the window says of the serial port and of its module's config mode. It knows only what the
// window did and saw: the port opened, closed or lost, the handshake's end, the module told to leave
// config mode, a restart the module confirmed. Whatever breaks that knowledge leaves the config mode
// unknown rather than showing an old state as the module's present one.
class TSerialModuleState
{
public:
    enum TPortState
    {
        psClosed,
        psOpen,
        psLost
    };
    enum TConfigState
    {
        csUnknown,
        csEntered,
        csLeft,
        csFailed
    };

    // A mode entered, or the port opened or closed by the user: nothing is known of the module.
    void PortReset();
    // The open port went away; it stays lost until the user opens or closes it.
    void PortLost();
    void HandshakeEnded(bool AbEntered);
    // The module was sent the order to leave config mode.
    void LeaveSent();
    // The outcome of an order the transport reported for the module.
    void OrderOutcome(const QString& AsWord, TOrderStatus AStatus);

    TPortState Port(bool AbActive) const;
    TConfigState ConfigMode() const { return FConfigMode; }

private:
    bool FbLost = false;
    TConfigState FConfigMode = csUnknown;
};

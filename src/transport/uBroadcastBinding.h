#pragma once

#include <QHostAddress>
#include <QNetworkDatagram>

// The binding a broadcast heard on the wildcard address belongs to: a limited broadcast by the
// interface it came in on, a subnet broadcast by its address. Unicast to an address without a
// binding belongs to none (-1); the address bindings read the rest themselves. ABindings is any
// sequence of bindings with an InterfaceIndex (0: unknown) and a Broadcast address.
template <typename Bindings>
int BindingOfBroadcast(const QNetworkDatagram& ADatagram, const Bindings& ABindings)
{
    const QHostAddress destination = ADatagram.destinationAddress();
    const bool limited = destination == QHostAddress(QHostAddress::Broadcast);
    int index = 0;
    for (const auto& binding : ABindings) {
        if (limited ? binding.InterfaceIndex != 0 && binding.InterfaceIndex == int(ADatagram.interfaceIndex())
                    : !binding.Broadcast.isNull() && destination == binding.Broadcast)
            return index;
        ++index;
    }
    return -1;
}

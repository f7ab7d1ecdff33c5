/*
 * Opens one UDP socket per listed local address and, where broadcasts would be missed, one more on
 * the wildcard address. Activate opens them all or none, and each socket's read notification runs
 * Read, which settles the binding a datagram belongs to before Deliver passes it to the read
 * handler with its sender. Deactivate closes the sockets but keeps the address list, so the set
 * can be opened again. Addresses and port change only while the set is closed, because open
 * sockets carry their index in that list.
 */
#include "uUdpBindingSet.h"

#include "uBindFailure.h"
#include "uBroadcastBinding.h"
#include "uPrivilegedBind.h"
#include "uUdpPorts.h"
#include "uUdpSocketDisposal.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>

namespace {

// Datagrams handled per read notification, so that a flood cannot starve the thread's other work.
constexpr int MaxDatagramsPerRead = 64;

} // namespace

// The flag ends up true only if broadcasts are wanted and the platform keeps them from sockets
// bound to one address, so elsewhere no wildcard socket is opened.
TUdpBindingSet::TUdpBindingSet(quint16 APort, bool AbHearBroadcasts, QObject* AParent)
    : QObject(AParent)
    , FPort(APort)
    , FbHearBroadcasts(AbHearBroadcasts && BroadcastNeedsWildcardListener())
{}

TUdpBindingSet::~TUdpBindingSet()
{
    Deactivate();
}

void TUdpBindingSet::SetAddresses(const QStringList& AAddresses)
{
    // Closing comes first: the read connections hold indexes into the list that is cleared next.
    Deactivate();
    FBindings.clear();
    for (const QString& address : AAddresses)
        FBindings.push_back(TBinding{address, nullptr, 0, QHostAddress()});
}

void TUdpBindingSet::SetAddresses(const QStringList& AAddresses, quint16 APort)
{
    SetAddresses(AAddresses);
    FPort = APort;
}

bool TUdpBindingSet::Holds(const QStringList& AAddresses, quint16 APort) const
{
    // Order counts as well as content: a set built from A, B does not hold B, A, since index 0
    // would then name another address.
    if (APort != FPort || FBindings.size() != size_t(AAddresses.size()))
        return false;
    for (size_t i = 0; i < FBindings.size(); ++i)
        if (FBindings[i].IP != AAddresses[qsizetype(i)])
            return false;
    return true;
}

int TUdpBindingSet::IndexOfAddress(const QString& AsIP) const
{
    for (size_t i = 0; i < FBindings.size(); ++i)
        if (FBindings[i].IP == AsIP)
            return int(i);
    return -1;
}

bool TUdpBindingSet::NeedsWildcard() const
{
    // A binding on the wildcard address hears broadcasts itself, and a port the system picks cannot
    // be shared.
    if (!FbHearBroadcasts || FBindings.empty() || FPort == 0)
        return false;
    for (const TBinding& binding : FBindings)
        if (QHostAddress(binding.IP) == QHostAddress::AnyIPv4)
            return false;
    return true;
}

TrSocketBinding TUdpBindingSet::Binding(int AIndex) const
{
    // An index outside the list, a negative one included, makes at() throw std::out_of_range.
    const TBinding& local = FBindings.at(size_t(AIndex));
    TrSocketBinding binding;
    binding.IP = local.IP;
    binding.Port = local.Socket ? local.Socket->localPort() : FPort;
    binding.BindIndex = AIndex;
    return binding;
}

bool TUdpBindingSet::Activate(QString* AsError)
{
    if (FbActive)
        return true;
    // With port 0 each socket is bound separately, so two bindings may end up on different ports;
    // Binding() tells the real one.
    for (size_t i = 0; i < FBindings.size(); ++i) {
        QUdpSocket* socket = Open(QHostAddress(FBindings[i].IP), AsError);
        if (!socket) {
            // FbActive is still false here, yet earlier sockets may be open; Deactivate closes
            // them because it does not look at the flag.
            Deactivate();
            return false;
        }
        FBindings[i].Socket = socket;
        connect(socket, &QUdpSocket::readyRead, this, [this, socket, i] { Read(socket, int(i)); });
    }
    if (NeedsWildcard()) {
        // Notes the interface and subnet broadcast address of each binding, looked up again on
        // every opening with a wildcard socket, before that socket can deliver anything to
        // BindingOfBroadcast.
        for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces())
            for (const QNetworkAddressEntry& entry : iface.addressEntries())
                for (TBinding& binding : FBindings)
                    if (entry.ip() == QHostAddress(binding.IP)) {
                        binding.InterfaceIndex = iface.index();
                        binding.Broadcast = entry.broadcast();
                    }
        FWildcard = Open(QHostAddress(QHostAddress::AnyIPv4), AsError);
        if (!FWildcard) {
            Deactivate();
            return false;
        }
        // Index -1 marks the wildcard socket, for which Read has to find the binding itself.
        connect(FWildcard, &QUdpSocket::readyRead, this, [this] { Read(FWildcard, -1); });
    }
    FbActive = true;
    return true;
}

QUdpSocket* TUdpBindingSet::Open(const QHostAddress& AAddress, QString* AsError)
{
    // A port this process may not bind (below 1024 without root) comes from the bind helper.
    QString privilegeReason;
    auto* socket = new QUdpSocket(this);
    // The wildcard socket shares the port with the address bindings.
    const auto mode = NeedsWildcard() ? QUdpSocket::ShareAddress : QUdpSocket::DefaultForPlatform;
    // The ordinary bind is tried first; the helper is asked only after an access error, so a port
    // already in use goes straight to the failure text.
    if (socket->bind(AAddress, FPort, mode) ||
        (socket->error() == QAbstractSocket::SocketAccessError &&
         AdoptPrivilegedUdp(*socket, AAddress, FPort, NeedsWildcard(), &privilegeReason))) {
        if (FiReceiveBufferBytes > 0)
            EnlargeReceiveBuffer(socket->socketDescriptor(), FiReceiveBufferBytes);
        connect(socket, &QUdpSocket::errorOccurred, this, [this, socket] {
            if (FOnError)
                FOnError(socket->errorString());
        });
        return socket;
    }
    // The error is copied out while the socket still exists, and privilegeReason can hold text
    // only if the helper was asked.
    const QAbstractSocket::SocketError error = socket->error();
    const QString systemText = socket->errorString();
    if (AsError)
        *AsError = BindFailureText(AAddress.toString(), FPort, error, systemText, privilegeReason);
    delete socket;
    return nullptr;
}

void TUdpBindingSet::Deactivate()
{
    // Works on an open, closed or half-opened set, since disposing of an empty pointer does
    // nothing; the destructor and a failed Activate rely on this.
    for (TBinding& binding : FBindings)
        DisposeUdpSocket(binding.Socket);
    DisposeUdpSocket(FWildcard);
    FbActive = false;
}

bool TUdpBindingSet::SendTo(int AIndex, const QHostAddress& ATo, quint16 APort, const QByteArray& AData)
{
    if (AIndex < 0 || AIndex >= BindingCount())
        return false;
    QUdpSocket* socket = FBindings[size_t(AIndex)].Socket;
    // Port-unreachable reports are switched off before each send, so one absent peer does not
    // disturb later reads; a failure here also stops the send.
    if (!socket || !DisableUdpConnReset(socket->socketDescriptor()))
        return false;
    // Only a datagram accepted in full counts as sent; writeDatagram answers -1 on an error, which
    // never equals a size.
    return socket->writeDatagram(AData, ATo, APort) == AData.size();
}

void TUdpBindingSet::Read(QUdpSocket* ASocket, int AIndex)
{
    // A read handler may deactivate the set, so the socket is checked before every datagram.
    const QPointer<QUdpSocket> socket(ASocket);
    for (int n = 0; n < MaxDatagramsPerRead && socket && socket->hasPendingDatagrams(); ++n) {
        const QNetworkDatagram datagram = socket->receiveDatagram(MaxDatagramSize);
        // An unreadable datagram still uses up one of the 64 turns, so the loop stays bounded.
        if (!datagram.isValid())
            continue;
        if (AIndex < 0 && IsOwnDatagram(datagram))
            continue;
        // A broadcast that matches no binding gives a negative index and is dropped.
        const int index = AIndex >= 0 ? AIndex : BindingOfBroadcast(datagram, FBindings);
        if (index >= 0)
            Deliver(index, datagram);
    }
}

void TUdpBindingSet::Deliver(int AIndex, const QNetworkDatagram& ADatagram)
{
    TrSocketBinding binding = Binding(AIndex);
    binding.PeerIP = ADatagram.senderAddress().toString();
    binding.PeerPort = quint16(ADatagram.senderPort());
    if (FOnRead)
        FOnRead(ADatagram.data(), binding);
}

bool TUdpBindingSet::IsOwnDatagram(const QNetworkDatagram& ADatagram) const
{
    // A broadcast sent from this set comes back to its wildcard socket.
    const QHostAddress sender = ADatagram.senderAddress();
    // Address and port must both match, so another program on this host that sends from the same
    // address but a different port is still heard.
    for (const TBinding& binding : FBindings)
        if (binding.Socket && QHostAddress(binding.IP) == sender &&
            binding.Socket->localPort() == ADatagram.senderPort())
            return true;
    return false;
}

#pragma once

#include "uSocketBinding.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <vector>

class QNetworkDatagram;
class QUdpSocket;

// One UDP port opened on each local IPv4 address, in list order, so that a binding index names the
// same address on every set built from the same list. Where the platform keeps broadcasts from
// sockets bound to one address, an extra socket on the wildcard address hears them and tells which
// binding's interface they came in on; the set's own broadcasts, heard back there, are dropped. A
// port this process may not bind is asked of the bind helper. Lives and reads on the thread that
// owns it. The module transport and the upgrade server are both built on it.
class TUdpBindingSet : public QObject
{
    Q_OBJECT
public:
    using TReadEvent = std::function<void(const QByteArray& AData, const TrSocketBinding& ABinding)>;
    // An error a socket reports after it was opened (a send refused, a network gone).
    using TErrorEvent = std::function<void(const QString& AsError)>;

    // The largest part of a datagram that is read; the rest is dropped.
    static constexpr qint64 MaxDatagramSize = 8192;

    // With AbHearBroadcasts, datagrams sent to the limited or a subnet broadcast address are read too.
    TUdpBindingSet(quint16 APort, bool AbHearBroadcasts, QObject* AParent = nullptr);
    ~TUdpBindingSet() override;

    quint16 Port() const { return FPort; }
    // Closes the set and keeps AAddresses for the next Activate.
    void SetAddresses(const QStringList& AAddresses);
    // The same, on another port.
    void SetAddresses(const QStringList& AAddresses, quint16 APort);
    // Whether the set, open or closed, is made of these addresses on this port.
    bool Holds(const QStringList& AAddresses, quint16 APort) const;
    // The binding on local address AsIP, or -1.
    int IndexOfAddress(const QString& AsIP) const;
    // From the next Activate, each socket's receive buffer holds at least this much, for replies that
    // all arrive at once; 0 keeps the system's size.
    void SetReceiveBufferBytes(int AiBytes) { FiReceiveBufferBytes = AiBytes; }
    int BindingCount() const { return int(FBindings.size()); }
    // Local side of binding AIndex (the bound port while open, so port 0 picks a free one); the peer
    // fields are empty.
    TrSocketBinding Binding(int AIndex) const;

    // Opens every binding; on a failure closes them again and answers false with the reason.
    bool Activate(QString* AsError);
    void Deactivate();
    bool Active() const { return FbActive; }

    // Sends from binding AIndex; false when that binding is not open.
    bool SendTo(int AIndex, const QHostAddress& ATo, quint16 APort, const QByteArray& AData);
    void SetOnRead(TReadEvent AOnRead) { FOnRead = std::move(AOnRead); }
    void SetOnError(TErrorEvent AOnError) { FOnError = std::move(AOnError); }

private:
    struct TBinding
    {
        QString IP;
        QPointer<QUdpSocket> Socket;
        int InterfaceIndex = 0;
        QHostAddress Broadcast;
    };

    QUdpSocket* Open(const QHostAddress& AAddress, QString* AsError);
    void Read(QUdpSocket* ASocket, int AIndex);
    void Deliver(int AIndex, const QNetworkDatagram& ADatagram);
    bool IsOwnDatagram(const QNetworkDatagram& ADatagram) const;
    bool NeedsWildcard() const;

    quint16 FPort;
    bool FbHearBroadcasts;
    bool FbActive = false;
    std::vector<TBinding> FBindings;
    QPointer<QUdpSocket> FWildcard;
    int FiReceiveBufferBytes = 0;
    TReadEvent FOnRead;
    TErrorEvent FOnError;
};

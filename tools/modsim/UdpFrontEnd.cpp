/*
 * Passes datagrams between one UDP socket and the simulated modules. Each request goes to the
 * modules with the address it was sent to and the subnets of the interface it came in on; the
 * replies leave at once or after their own pause. When a state folder is given, each module's
 * state is loaded at start and saved again as soon as a request changes it. Start must come first,
 * since it loads the states and binds the socket.
 */
#include "UdpFrontEnd.h"

#include "SendFrom.h"
#include "StateFile.h"

#include <QDir>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTimer>
#include <cstdio>

TUdpFrontEnd::TUdpFrontEnd(TNetModules* AModules, quint16 APort, const QString& AsStateDir, QObject* AParent)
    : QObject(AParent)
    , FModules(AModules)
    , FPort(APort)
    , FsStateDir(AsStateDir)
{
    connect(&FSocket, &QUdpSocket::readyRead, this, &TUdpFrontEnd::ReadDatagrams);
}

QString TUdpFrontEnd::StatePath(int AiModule) const
{
    // The MAC names the file, so a module finds its state again after its IP address or its place
    // in the list changed.
    return FsStateDir + QLatin1Char('/') + FModules->Module(AiModule).identity.mac + QStringLiteral(".state");
}

bool TUdpFrontEnd::Start(QString* AError)
{
    // All addresses are tried before the state folder is touched, so a missing one leaves the disk
    // as it was.
    for (int i = 0; i < FModules->Count(); ++i) {
        // A reply can only leave from a local address; binding to it is the plainest test.
        QUdpSocket probe;
        // Port 0 lets the system choose a free port, so the probe tests the address alone and
        // cannot collide with FPort.
        if (!probe.bind(FModules->Module(i).address, 0)) {
            *AError = QStringLiteral("%1 is no local address (%2); add it first, e.g. "
                                     "\"ip addr add %1/32 dev lo\"")
                          .arg(FModules->Module(i).identity.ip, probe.errorString());
            return false;
        }
    }
    if (!FsStateDir.isEmpty()) {
        if (!QDir().mkpath(FsStateDir)) {
            *AError = QStringLiteral("cannot make the folder %1").arg(FsStateDir);
            return false;
        }
        for (int i = 0; i < FModules->Count(); ++i) {
            QStringList problems;
            FModules->SetState(i, LoadStateFile(StatePath(i), &problems));
            for (const QString& problem : problems)
                std::fprintf(stderr, "tarvo-modsim: %s\n", qPrintable(problem));
            // Written back straight after loading, so a file is there from the start and not only
            // after the first change.
            SaveState(i);
        }
    }
    // Bound last: no request can reach a module before its state is loaded.
    if (!FSocket.bind(QHostAddress::AnyIPv4, FPort,
                      QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        *AError = QStringLiteral("cannot bind UDP port %1: %2").arg(FPort).arg(FSocket.errorString());
        return false;
    }
    FSubnetsAge.start();
    return true;
}

TNetModules::TSubnets TUdpFrontEnd::SubnetsOf(int AiInterface)
{
    if (AiInterface <= 0)
        return {};
    // Interface addresses rarely change; asking the kernel for every datagram of a search answered
    // by hundreds of modules would not do.
    if (FSubnetsAge.elapsed() > 2000) {
        // The whole cache goes at once, so a changed address is noticed after about two seconds.
        // An interface is asked again when its next datagram arrives.
        FSubnets.clear();
        FSubnetsAge.restart();
    }
    auto it = FSubnets.find(AiInterface);
    if (it == FSubnets.end()) {
        TNetModules::TSubnets subnets;
        for (const QNetworkAddressEntry& entry :
             QNetworkInterface::interfaceFromIndex(AiInterface).addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                subnets.append({entry.ip(), entry.prefixLength()});
        // An empty list is kept too, so an interface without an IPv4 address is not asked again
        // for each datagram.
        it = FSubnets.insert(AiInterface, subnets);
    }
    return *it;
}

void TUdpFrontEnd::ReadDatagrams()
{
    while (FSocket.hasPendingDatagrams()) {
        const QNetworkDatagram received = FSocket.receiveDatagram();
        if (!received.isValid())
            continue;
        QList<int> changed;
        const QList<TOutDatagram> replies =
            FModules->Receive(received.data(), received.destinationAddress(),
                              SubnetsOf(int(received.interfaceIndex())), &changed);
        // Saved before the replies go out, so a client that has its answer does not run ahead of
        // the file.
        for (const int module : changed)
            SaveState(module);
        for (const TOutDatagram& reply : replies) {
            const QHostAddress from = FModules->Module(reply.module).address;
            const QHostAddress to = received.senderAddress();
            const quint16 port = quint16(received.senderPort());
            const QByteArray bytes = reply.bytes;
            // Captures copies, because a delayed send runs after the received datagram and the
            // reply list are gone.
            auto send = [this, from, to, port, bytes] {
                if (!SendDatagramFrom(FSocket.socketDescriptor(), from, to, port, bytes))
                    std::fprintf(stderr, "tarvo-modsim: cannot send from %s to %s:%u\n",
                                 qPrintable(from.toString()), qPrintable(to.toString()), port);
            };
            // A paused reply leaves from the event loop, so answers to later datagrams may
            // overtake it. With this object as context, a pending send is dropped when the object
            // is destroyed.
            if (reply.pauseMs <= 0)
                send();
            else
                QTimer::singleShot(reply.pauseMs, this, send);
        }
    }
}

void TUdpFrontEnd::SaveState(int AiModule)
{
    if (FsStateDir.isEmpty())
        return;
    QString error;
    if (!SaveStateFile(StatePath(AiModule), FModules->Module(AiModule).state, &error))
        std::fprintf(stderr, "tarvo-modsim: %s\n", qPrintable(error));
}

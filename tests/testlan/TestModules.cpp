/*
 * Answers module searches and other datagrams from UDP sockets that all share one port. A search
 * reaches the listener, which records it and has each matching module reply through its own
 * socket, so the reply carries that module's address as its source. Datagrams sent straight to a
 * module go to ReadModule() and from there through the answer function. Reading hangs on readyRead
 * signals, so the thread that owns the sockets must process events.
 */
#include "TestModules.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

TestModules::TestModules(const QString& AsSearchWord, quint16 AiPort, int APrefixLength, QObject* AParent)
    : QObject(AParent)
    , FsSearchWord(AsSearchWord)
    , FiPort(AiPort)
    , FPrefixLength(APrefixLength)
{}

TestModules::~TestModules() = default;

bool TestModules::Listen()
{
    FListener = new QUdpSocket(this);
    connect(FListener, &QUdpSocket::readyRead, this, &TestModules::ReadListener);
    return FListener->bind(QHostAddress::AnyIPv4, FiPort, QUdpSocket::ShareAddress);
}

bool TestModules::Add(const Module& AModule)
{
    auto* socket = new QUdpSocket(this);
    // The slot keeps the index, not a pointer, because a later Add() may move the entries; the
    // first module gets 0.
    const int index = Count();
    connect(socket, &QUdpSocket::readyRead, this, [this, index] { ReadModule(index); });
    FModules.push_back(Entry{AModule, socket, {}});
    return socket->bind(QHostAddress(AModule.Ip), FiPort, QUdpSocket::ShareAddress);
}

void TestModules::ClearHeard()
{
    FListenerHeard.clear();
    for (Entry& entry : FModules)
        entry.HeardHere.clear();
}

void TestModules::Send(int AModule, const QHostAddress& ATo, quint16 AiPort, const QByteArray& AData)
{
    FModules[size_t(AModule)].Socket->writeDatagram(AData, ATo, AiPort);
}

void TestModules::ReadListener()
{
    // One readyRead may stand for several datagrams, so the queue is emptied.
    while (FListener->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = FListener->receiveDatagram();
        FListenerHeard.append(
            Heard{datagram.senderAddress(), quint16(datagram.senderPort()), datagram.data()});
        if (datagram.data() != FsSearchWord.toLatin1())
            continue;
        for (const Entry& entry : FModules) {
            const Module& m = entry.Info;
            if (QHostAddress(m.Ip).isInSubnet(datagram.senderAddress(), FPrefixLength))
                entry.Socket->writeDatagram(
                    QStringLiteral("%1,%2,%3,%4").arg(m.Ip, m.Mac, m.Name, m.Version).toLatin1(),
                    datagram.senderAddress(), quint16(datagram.senderPort()));
        }
    }
}

void TestModules::ReadModule(int AModule)
{
    Entry& entry = FModules[size_t(AModule)];
    while (entry.Socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = entry.Socket->receiveDatagram();
        entry.HeardHere.append(
            Heard{datagram.senderAddress(), quint16(datagram.senderPort()), datagram.data()});
        // Without an answer function the request is only recorded.
        const QByteArray reply = FAnswer ? FAnswer(AModule, datagram.data()) : QByteArray();
        if (!reply.isEmpty())
            entry.Socket->writeDatagram(reply, datagram.senderAddress(), quint16(datagram.senderPort()));
    }
}

#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// A datagram of a transfer socket: the peer's IPv4 address and port, and the bytes.
struct TTftpDatagram
{
    quint32 PeerIp = 0;
    quint16 PeerPort = 0;
    QByteArray Data;
};

// A plain non-blocking IPv4 UDP socket on a port the system chooses, for the transfers of one local
// address. It moves several datagrams per system call where the system offers that, so one thread
// keeps up with many lock-step clients. One source file per platform.
class TTftpSocket
{
public:
    TTftpSocket() = default;
    ~TTftpSocket();
    TTftpSocket(const TTftpSocket&) = delete;
    TTftpSocket& operator=(const TTftpSocket&) = delete;

    // False, with the reason, when the socket cannot be opened on ALocalIp.
    bool Open(quint32 ALocalIp, QString* AsError);
    quint32 LocalIp() const { return FLocalIp; }
    quint16 Port() const { return FPort; }

    // Appends what is queued, at most AMax datagrams of at most AMaxSize bytes each (longer ones are
    // cut), without waiting.
    void Receive(std::vector<TTftpDatagram>& AInto, int AMax, int AMaxSize);
    // Sends them all; a datagram the system refuses is dropped, as the network may drop it.
    void Send(const std::vector<TTftpDatagram>& ADatagrams);
    // Waits at most AMs for one of ASockets to have a datagram; AReadable[i] tells which did.
    static void Wait(const std::vector<TTftpSocket*>& ASockets, int AMs, std::vector<bool>& AReadable);

private:
    qintptr FHandle = -1;
    quint32 FLocalIp = 0;
    quint16 FPort = 0;
    QByteArray FArea; // where a batch is received before each datagram gets its own bytes
};

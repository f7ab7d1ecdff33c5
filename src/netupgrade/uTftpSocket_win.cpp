/*
 * Moves UDP datagrams through one non-blocking Winsock socket, one per system call. Open has to
 * succeed first, as it sets the handle the other methods use; Receive relies on the non-blocking
 * mode set there to stop at an empty queue.
 */
#include "uTftpSocket.h"

#include "uUdpPorts.h"

#include <winsock2.h>

namespace {

sockaddr_in Address(quint32 AIp, quint16 APort)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(AIp);
    address.sin_port = htons(APort);
    return address;
}

// Must run before any further Winsock call, closesocket included, since that could replace the
// thread's last error.
QString LastError()
{
    return QStringLiteral("Winsock error %1").arg(WSAGetLastError());
}

} // namespace

TTftpSocket::~TTftpSocket()
{
    if (FHandle >= 0)
        ::closesocket(SOCKET(FHandle));
}

// Qt's network module has started Winsock before any transfer exists (the request port is a Qt socket).
bool TTftpSocket::Open(quint32 ALocalIp, QString* AsError)
{
    const SOCKET handle = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (handle == INVALID_SOCKET) {
        *AsError = LastError();
        return false;
    }
    u_long nonBlocking = 1;
    sockaddr_in address = Address(ALocalIp, 0);
    int length = sizeof address;
    if (::ioctlsocket(handle, FIONBIO, &nonBlocking) != 0 ||
        ::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        *AsError = LastError();
        ::closesocket(handle);
        return false;
    }
    // An ICMP answer to an earlier datagram would otherwise fail the next receive.
    DisableUdpConnReset(qintptr(handle));
    // Set last, so a failed Open keeps -1 and the destructor has nothing to close.
    FHandle = qintptr(handle);
    FLocalIp = ALocalIp;
    FPort = ntohs(address.sin_port);
    return true;
}

void TTftpSocket::Receive(std::vector<TTftpDatagram>& AInto, int AMax, int AMaxSize)
{
    if (FArea.size() < AMaxSize)
        FArea.resize(AMaxSize);
    for (; AMax > 0; --AMax) {
        sockaddr_in peer{};
        int peerLength = sizeof peer;
        const int size = ::recvfrom(SOCKET(FHandle), FArea.data(), AMaxSize, 0,
                                    reinterpret_cast<sockaddr*>(&peer), &peerLength);
        // Winsock reports a datagram longer than the buffer as an error, yet fills the buffer and
        // the peer's address. With AMaxSize 1500, one of 2000 bytes is kept as its first 1500 and
        // still counts towards AMax.
        if (size == SOCKET_ERROR && WSAGetLastError() == WSAEMSGSIZE) {
            AInto.push_back({ntohl(peer.sin_addr.s_addr), ntohs(peer.sin_port), FArea.left(AMaxSize)});
            continue;
        }
        // An empty queue ends the loop here too; a size of 0 is a valid empty datagram and is
        // kept.
        if (size < 0)
            return;
        // The result may share FArea's bytes; the next FArea.data() detaches first, so a later
        // receive cannot overwrite it.
        AInto.push_back({ntohl(peer.sin_addr.s_addr), ntohs(peer.sin_port), FArea.left(size)});
    }
}

void TTftpSocket::Send(const std::vector<TTftpDatagram>& ADatagrams)
{
    // The result of sendto is ignored, so one refused datagram does not hold back those after it.
    for (const TTftpDatagram& datagram : ADatagrams) {
        const sockaddr_in peer = Address(datagram.PeerIp, datagram.PeerPort);
        ::sendto(SOCKET(FHandle), datagram.Data.constData(), datagram.Data.size(), 0,
                 reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
    }
}

void TTftpSocket::Wait(const std::vector<TTftpSocket*>& ASockets, int AMs, std::vector<bool>& AReadable)
{
    std::vector<WSAPOLLFD> handles;
    handles.reserve(ASockets.size());
    for (const TTftpSocket* socket : ASockets)
        handles.push_back({SOCKET(socket->FHandle), POLLRDNORM, 0});
    const int ready = ::WSAPoll(handles.data(), ULONG(handles.size()), AMs);
    AReadable.assign(ASockets.size(), false);
    // Flags follow the order of ASockets; an error counts as readable, and a time-out or failed
    // poll leaves them all false.
    for (size_t i = 0; ready > 0 && i < handles.size(); ++i)
        AReadable[i] = (handles[i].revents & (POLLRDNORM | POLLERR)) != 0;
}

/*
 * Moves UDP datagrams through one non-blocking socket, up to 64 per system call, using recvmmsg
 * and sendmmsg. Open has to succeed first, because it sets the handle that Receive, Send and Wait
 * work on. Addresses and ports are kept in host byte order and converted only where they enter or
 * leave the system's structures.
 */
#include "uTftpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in Address(quint32 AIp, quint16 APort)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(AIp);
    address.sin_port = htons(APort);
    return address;
}

// The most datagrams one system call moves.
constexpr int BatchLimit = 64;

// The headers of one system call's datagrams, each with its bytes and its peer's address.
struct TBatch
{
    mmsghdr Headers[BatchLimit]{};
    iovec Parts[BatchLimit];
    sockaddr_in Peers[BatchLimit];

    // The header points into Parts and Peers of this same object, so a described batch must not be
    // copied or moved.
    void Describe(size_t AIndex, char* AData, size_t ASize)
    {
        Parts[AIndex] = {AData, ASize};
        msghdr& header = Headers[AIndex].msg_hdr;
        header.msg_iov = &Parts[AIndex];
        header.msg_iovlen = 1;
        header.msg_name = &Peers[AIndex];
        header.msg_namelen = sizeof Peers[AIndex];
    }
};

} // namespace

TTftpSocket::~TTftpSocket()
{
    if (FHandle >= 0)
        ::close(int(FHandle));
}

bool TTftpSocket::Open(quint32 ALocalIp, QString* AsError)
{
    const int handle = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (handle < 0) {
        *AsError = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Port 0 lets the system choose; getsockname then overwrites address with the port it picked.
    sockaddr_in address = Address(ALocalIp, 0);
    socklen_t length = sizeof address;
    if (::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        *AsError = QString::fromLocal8Bit(std::strerror(errno));
        ::close(handle);
        return false;
    }
    // Set only once every call has succeeded, so a failed Open leaves the handle at -1 and the
    // destructor closes nothing.
    FHandle = handle;
    FLocalIp = ALocalIp;
    FPort = ntohs(address.sin_port);
    return true;
}

void TTftpSocket::Receive(std::vector<TTftpDatagram>& AInto, int AMax, int AMaxSize)
{
    // One slot of AMaxSize bytes per datagram: at 1500 bytes the area is 96000 and slot 2 starts
    // at 3000. It only grows, and later calls reuse it.
    if (FArea.size() < qsizetype(BatchLimit) * AMaxSize)
        FArea.resize(qsizetype(BatchLimit) * AMaxSize);
    while (AMax > 0) {
        const int count = qMin(AMax, BatchLimit);
        TBatch batch;
        for (int i = 0; i < count; ++i)
            batch.Describe(size_t(i), FArea.data() + qsizetype(i) * AMaxSize, size_t(AMaxSize));
        const int received = ::recvmmsg(int(FHandle), batch.Headers, unsigned(count), MSG_DONTWAIT, nullptr);
        // An empty queue also ends here, as an error, because nothing waits; datagrams appended by
        // earlier rounds stay in AInto.
        if (received <= 0)
            return;
        for (int i = 0; i < received; ++i)
            AInto.push_back({ntohl(batch.Peers[i].sin_addr.s_addr), ntohs(batch.Peers[i].sin_port),
                             QByteArray(static_cast<const char*>(batch.Parts[i].iov_base),
                                        int(batch.Headers[i].msg_len))});
        // A short batch emptied the queue; asking again would only cost a system call.
        if (received < count)
            return;
        AMax -= received;
    }
}

void TTftpSocket::Send(const std::vector<TTftpDatagram>& ADatagrams)
{
    for (size_t first = 0; first < ADatagrams.size();) {
        const size_t count = qMin(ADatagrams.size() - first, size_t(BatchLimit));
        TBatch batch;
        for (size_t i = 0; i < count; ++i) {
            const TTftpDatagram& datagram = ADatagrams[first + i];
            // iovec has no const form, but sending only reads the bytes.
            batch.Describe(i, const_cast<char*>(datagram.Data.constData()), size_t(datagram.Data.size()));
            batch.Peers[i] = Address(datagram.PeerIp, datagram.PeerPort);
        }
        // If 10 of 64 go out, the next call starts at the eleventh; if that one fails at once,
        // first moves past it to the twelfth.
        const int sent = ::sendmmsg(int(FHandle), batch.Headers, unsigned(count), MSG_DONTWAIT);
        // The first datagram the system refused is dropped; the rest go in the next call.
        first += sent > 0 ? size_t(sent) : 1;
    }
}

void TTftpSocket::Wait(const std::vector<TTftpSocket*>& ASockets, int AMs, std::vector<bool>& AReadable)
{
    std::vector<pollfd> handles;
    handles.reserve(ASockets.size());
    for (const TTftpSocket* socket : ASockets)
        handles.push_back({int(socket->FHandle), POLLIN, 0});
    const int ready = ::poll(handles.data(), nfds_t(handles.size()), AMs);
    AReadable.assign(ASockets.size(), false);
    // A time-out or a failed poll leaves every flag false. POLLERR counts as readable so that a
    // receive can collect the pending error, which would otherwise keep waking poll.
    for (size_t i = 0; ready > 0 && i < handles.size(); ++i)
        AReadable[i] = (handles[i].revents & (POLLIN | POLLERR)) != 0;
}

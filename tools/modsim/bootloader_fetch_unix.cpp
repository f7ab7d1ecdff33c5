#include "bootloader_fetch.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <future>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

constexpr quint16 TftpPort = 69;
// How long a module waits for its fetch before it looks for a stop request.
constexpr int StopCheckMs = 100;
// The most datagrams one system call moves.
constexpr int Batch = 64;
constexpr int LongestDatagram = 2048; // blocks are 512 bytes; anything longer is cut

qint64 NowMs()
{
    return QDeadlineTimer::current().deadline();
}

struct TFetch
{
    TFetch(TBootLoader& ALoader, in_addr AOwnIp, const sockaddr_in& AServer, int AAckDelayMs)
        : Loader(ALoader)
        , OwnIp(AOwnIp)
        , Server(AServer)
        , AckDelayMs(AAckDelayMs)
    {}

    TBootLoader& Loader;
    in_addr OwnIp;
    sockaddr_in Server;
    int AckDelayMs;
    bool PortKnown = false;
    QByteArray PendingAck; // an acknowledgement waiting for the round's end or its flash write
    qint64 AckDueMs = 0;
    std::promise<void> Ended; // standard, so that a thread sanitizer sees the hand-over
};

// One datagram's header with room for the address it was sent to or is to be sent from.
struct TMessage
{
    sockaddr_in Peer;
    iovec Part;
    alignas(cmsghdr) char Control[CMSG_SPACE(sizeof(in_pktinfo))];
};

void Describe(mmsghdr& AHeader, TMessage& AMessage)
{
    AHeader = {};
    AHeader.msg_hdr.msg_name = &AMessage.Peer;
    AHeader.msg_hdr.msg_namelen = sizeof AMessage.Peer;
    AHeader.msg_hdr.msg_iov = &AMessage.Part;
    AHeader.msg_hdr.msg_iovlen = 1;
    AHeader.msg_hdr.msg_control = AMessage.Control;
    AHeader.msg_hdr.msg_controllen = sizeof AMessage.Control;
}

// The fetches of all simulated modules, served by one thread through one socket: a loop and a socket
// per module would cost thread switches and system calls per block that the simulator's processors
// then lack for the tool, where each real module has a processor of its own. Each module sends from
// its own address (IP_PKTINFO) and is told apart by the address a block was sent to. A module waits
// for its fetch, as the real one does nothing else meanwhile.
class TFetchHub
{
public:
    // Null, with the reason, when the socket cannot be opened.
    static TFetchHub* Instance(QString* AsError)
    {
        // Lives as long as the process; its thread ends with it.
        static TFetchHub* hub = new TFetchHub;
        if (hub->FsError.isEmpty())
            return hub;
        *AsError = hub->FsError;
        return nullptr;
    }

    quint16 Port() const { return FPort; }

    // Sends AFetch's read request and serves it from then on.
    void Add(TFetch* AFetch)
    {
        QMutexLocker lock(&FLock);
        FFetches[AFetch->OwnIp.s_addr] = AFetch;
        SendAll({{AFetch, AFetch->Loader.ReadRequest()}});
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t written = ::write(FWake, &one, sizeof one);
    }
    // After this the hub no longer touches AFetch.
    void Remove(TFetch* AFetch)
    {
        QMutexLocker lock(&FLock);
        const auto found = FFetches.find(AFetch->OwnIp.s_addr);
        if (found != FFetches.end() && found->second == AFetch)
            FFetches.erase(found);
    }

private:
    TFetchHub()
        : FWake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
        , FSocket(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0))
    {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        socklen_t length = sizeof local;
        const int on = 1;
        if (FWake < 0 || FSocket < 0 || ::setsockopt(FSocket, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0 ||
            ::bind(FSocket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
            FsError = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        FPort = ntohs(local.sin_port);
        QThread* thread = QThread::create([this] { Run(); });
        thread->setObjectName(QStringLiteral("BootLoaderFetch"));
        thread->start();
    }

    void Run()
    {
        std::vector<char> area(size_t(Batch) * LongestDatagram);
        for (;;) {
            pollfd handles[2] = {{FWake, POLLIN, 0}, {FSocket, POLLIN, 0}};
            ::poll(handles, 2, NextAckDueIn());
            QMutexLocker lock(&FLock);
            if (handles[0].revents & POLLIN) {
                quint64 wakes = 0;
                [[maybe_unused]] const ssize_t read = ::read(FWake, &wakes, sizeof wakes);
            }
            if (handles[1].revents & POLLIN)
                Receive(area);
            // All blocks of the round first, then all answers: the server finds them together.
            std::vector<std::pair<TFetch*, QByteArray>> answers;
            const qint64 now = NowMs();
            for (const auto& [ip, fetch] : FFetches)
                if (!fetch->PendingAck.isEmpty() && now >= fetch->AckDueMs)
                    answers.emplace_back(fetch, std::exchange(fetch->PendingAck, QByteArray()));
            SendAll(answers);
            for (auto it = FFetches.begin(); it != FFetches.end();) {
                if (it->second->Loader.State() == TBootLoader::bsFetching) {
                    ++it;
                    continue;
                }
                it->second->Ended.set_value();
                it = FFetches.erase(it);
            }
        }
    }

    // Milliseconds to the first delayed acknowledgement, -1 when none waits.
    int NextAckDueIn()
    {
        QMutexLocker lock(&FLock);
        const qint64 now = NowMs();
        int waitMs = -1;
        for (const auto& [ip, fetch] : FFetches)
            if (!fetch->PendingAck.isEmpty()) {
                const int due = int(qMax<qint64>(0, fetch->AckDueMs - now));
                waitMs = waitMs < 0 ? due : qMin(waitMs, due);
            }
        return waitMs;
    }

    void Receive(std::vector<char>& AArea)
    {
        mmsghdr headers[Batch];
        TMessage messages[Batch];
        for (int i = 0; i < Batch; ++i) {
            messages[i].Part = {AArea.data() + size_t(i) * LongestDatagram, LongestDatagram};
            Describe(headers[i], messages[i]);
        }
        const int received = ::recvmmsg(FSocket, headers, Batch, MSG_DONTWAIT, nullptr);
        for (int i = 0; i < received; ++i) {
            const cmsghdr* control = CMSG_FIRSTHDR(&headers[i].msg_hdr);
            if (!control || control->cmsg_level != IPPROTO_IP || control->cmsg_type != IP_PKTINFO)
                continue;
            const in_pktinfo* info = reinterpret_cast<const in_pktinfo*>(CMSG_DATA(control));
            const auto found = FFetches.find(info->ipi_addr.s_addr);
            if (found != FFetches.end())
                Take(*found->second, messages[i].Peer,
                     QByteArray::fromRawData(static_cast<const char*>(messages[i].Part.iov_base),
                                             int(headers[i].msg_len)));
        }
    }

    static void Take(TFetch& AFetch, const sockaddr_in& AFrom, const QByteArray& ADatagram)
    {
        if (AFrom.sin_addr.s_addr != AFetch.Server.sin_addr.s_addr)
            return;
        // The server answers from the transfer's own port; that port is the transfer from then on.
        if (!AFetch.PortKnown) {
            AFetch.Server.sin_port = AFrom.sin_port;
            AFetch.PortKnown = true;
        }
        if (AFrom.sin_port != AFetch.Server.sin_port)
            return;
        const QByteArray answer = AFetch.Loader.TftpDatagram(ADatagram);
        if (answer.isEmpty())
            return;
        AFetch.PendingAck = answer;
        AFetch.AckDueMs = AFetch.AckDelayMs > 0 && AFetch.Loader.State() == TBootLoader::bsFetching
                              ? NowMs() + AFetch.AckDelayMs
                              : 0;
    }

    // Each from its module's own address to its server.
    void SendAll(const std::vector<std::pair<TFetch*, QByteArray>>& ADatagrams)
    {
        for (size_t first = 0; first < ADatagrams.size();) {
            const size_t count = qMin(ADatagrams.size() - first, size_t(Batch));
            mmsghdr headers[Batch];
            TMessage messages[Batch];
            for (size_t i = 0; i < count; ++i) {
                const auto& [fetch, data] = ADatagrams[first + i];
                messages[i].Peer = fetch->Server;
                messages[i].Part = {const_cast<char*>(data.constData()), size_t(data.size())};
                Describe(headers[i], messages[i]);
                cmsghdr* control = CMSG_FIRSTHDR(&headers[i].msg_hdr);
                control->cmsg_level = IPPROTO_IP;
                control->cmsg_type = IP_PKTINFO;
                control->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
                in_pktinfo info{};
                info.ipi_spec_dst = fetch->OwnIp;
                std::memcpy(CMSG_DATA(control), &info, sizeof info);
            }
            const int sent = ::sendmmsg(FSocket, headers, unsigned(count), MSG_DONTWAIT);
            // The first datagram the system refused is dropped, as the network may drop one.
            first += sent > 0 ? size_t(sent) : 1;
        }
    }

    const int FWake;
    const int FSocket;
    quint16 FPort = 0;
    QString FsError;
    QMutex FLock;
    // Keyed by the module's own address, in network order.
    std::unordered_map<in_addr_t, TFetch*> FFetches;
};

} // namespace

bool FetchFirmware(TBootLoader& ALoader, const QHostAddress& AServer, int AAckDelayMs,
                   const std::function<void(quint16 ALocalPort)>& AOnRequestSent, QString* AsError)
{
    TFetchHub* hub = TFetchHub::Instance(AsError);
    if (!hub)
        return false;
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_addr.s_addr = htonl(AServer.toIPv4Address());
    server.sin_port = htons(TftpPort);
    TFetch fetch(ALoader, in_addr{htonl(QHostAddress(ALoader.YourIp()).toIPv4Address())}, server,
                 AAckDelayMs);
    const std::future<void> ended = fetch.Ended.get_future();
    hub->Add(&fetch);
    AOnRequestSent(hub->Port());
    while (ended.wait_for(std::chrono::milliseconds(StopCheckMs)) != std::future_status::ready)
        if (QThread::currentThread()->isInterruptionRequested()) {
            hub->Remove(&fetch);
            break;
        }
    return true;
}

/*
 * Gets a bound UDP socket from a separate helper process and hands it to a Qt socket. A socket
 * pair is made, the helper is spawned with one end as its standard input, a text request goes out,
 * and the reply brings the descriptor as ancillary data. The helper is then reaped, and its answer
 * becomes either a descriptor or a readable reason. All of this blocks the calling thread, for up
 * to about six seconds when the helper hangs.
 */
#include "uPrivilegedBind.h"

#include <QCoreApplication>
#include <QUdpSocket>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int ReplyTimeoutMs = 5000;
constexpr int ExitTimeoutMs = 1000;

// A descriptor closed when it goes out of scope.
class TFd
{
public:
    explicit TFd(int AFd = -1)
        : FFd(AFd)
    {}
    ~TFd() { Reset(); }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return FFd; }
    // Gives up ownership: the member becomes -1, so the destructor closes nothing.
    int Release() { return std::exchange(FFd, -1); }
    void Reset(int AFd = -1)
    {
        // Descriptor 0 is valid, so only negative values mean "none".
        if (FFd >= 0)
            close(FFd);
        FFd = AFd;
    }

private:
    int FFd;
};

QString PlainReason(const QString& AsHelper, int AError)
{
    if (AError == ENOENT)
        return QStringLiteral("the bind helper that holds it (%1) is missing; install the package "
                              "velmar-tarvo-p, or run this program with that privilege")
            .arg(AsHelper);
    if (AError == EACCES || AError == EPERM)
        return QStringLiteral("this user may not run the bind helper that holds it (%1); join the "
                              "group %2 (sudo usermod -aG %2 $USER), then log out and in again")
            .arg(AsHelper, QStringLiteral(TARVO_BIND_GROUP));
    return QStringLiteral("the bind helper %1 could not be started: %2")
        .arg(AsHelper, QString::fromLocal8Bit(std::strerror(AError)));
}

// Explains an error number the helper reported from its own attempt, whereas PlainReason covers a
// helper that never ran.
QString BindErrorReason(const QString& AsHelper, int AError)
{
    if (AError == EACCES || AError == EPERM)
        return QStringLiteral("the bind helper %1 does not hold it; give it back with: sudo setcap "
                              "cap_net_bind_service=ep %1")
            .arg(AsHelper);
    return QString::fromLocal8Bit(std::strerror(AError));
}

// Ends the helper after its channel closed; it leaves by itself, a stuck one is killed.
void Reap(pid_t APid)
{
    // Polls 100 times, 10 ms apart, so about one second. Any nonzero result ends the wait: the
    // child was collected, or there is none to collect.
    for (int waited = 0; waited < ExitTimeoutMs; waited += 10) {
        if (waitpid(APid, nullptr, WNOHANG) != 0)
            return;
        usleep(10 * 1000);
    }
    kill(APid, SIGKILL);
    // SIGKILL cannot be ignored, so this blocking wait collects the child and leaves no zombie.
    waitpid(APid, nullptr, 0);
}

// The reply text and the descriptor that came with it (-1 for none); empty text when none came.
QByteArray ReceiveReply(int AChannel, TFd& AReceived)
{
    pollfd ready{AChannel, POLLIN, 0};
    if (poll(&ready, 1, ReplyTimeoutMs) <= 0)
        return QByteArray();
    char text[128];
    iovec part{text, sizeof text - 1};
    // The union gives the byte buffer the alignment that cmsghdr needs; its size leaves room for
    // one int descriptor.
    union {
        char buffer[CMSG_SPACE(sizeof(int))];
        cmsghdr align;
    } control;
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control.buffer;
    message.msg_controllen = sizeof control.buffer;
    // The flag makes the received descriptor close-on-exec from the start, so programs spawned
    // later do not inherit it.
    const ssize_t size = recvmsg(AChannel, &message, MSG_CMSG_CLOEXEC);
    if (size <= 0)
        return QByteArray();
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header))
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(header), sizeof fd);
            AReceived.Reset(fd);
        }
    return QByteArray(text, int(size));
}

} // namespace

QString DefaultBindHelper()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tarvo-bind-helper");
}

TPrivilegedBinding BindPrivilegedUdp(const QHostAddress& AAddress, quint16 APort, bool AbShared,
                                     const QString& AsHelper)
{
    TPrivilegedBinding result;
    int pair[2];
    // Sequenced packets keep message boundaries, so one receive yields one whole reply. Both ends
    // are close-on-exec; the copy that dup2 makes on standard input is not, so it alone reaches
    // the helper.
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        result.Reason = PlainReason(AsHelper, errno);
        return result;
    }
    TFd channel(pair[0]);
    TFd helperEnd(pair[1]);

    // The helper gets its end of the channel as standard input, and no environment: it needs none.
    const QByteArray program = AsHelper.toLocal8Bit();
    char* const argv[] = {const_cast<char*>(program.constData()), nullptr};
    char* const envp[] = {nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, helperEnd.Get(), STDIN_FILENO);
    pid_t pid = -1;
    // posix_spawn returns the error number itself, so errno is not consulted.
    const int spawnError = posix_spawn(&pid, program.constData(), &actions, nullptr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy closed, a helper that exits early ends the channel at once instead of leaving
    // ReceiveReply to wait out its timeout.
    helperEnd.Reset();
    if (spawnError != 0) {
        result.Reason = PlainReason(AsHelper, spawnError);
        return result;
    }

    const QByteArray request = QStringLiteral("UDP %1 %2 %3")
                                   .arg(AAddress.toString())
                                   .arg(APort)
                                   .arg(AbShared ? QStringLiteral("SHARED") : QStringLiteral("EXCLUSIVE"))
                                   .toLatin1();
    TFd received;
    QByteArray reply;
    // Without MSG_NOSIGNAL, a helper that has already exited would raise SIGPIPE here and could
    // end this program.
    if (send(channel.Get(), request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size())
        reply = ReceiveReply(channel.Get(), received);
    // Closed before reaping, so a helper still reading sees the end of the channel and can leave.
    channel.Reset();
    Reap(pid);

    // "OK" counts only with a descriptor; without one it ends as "gave no answer". For "ERR 13",
    // mid(4) yields 13, which is EACCES on Linux and gives the setcap advice. A descriptor not
    // released here is closed on return.
    if (reply == "OK" && received.Get() >= 0)
        result.Descriptor = received.Release();
    else if (reply.startsWith("ERR "))
        result.Reason = BindErrorReason(AsHelper, reply.mid(4).toInt());
    else if (reply.startsWith("REFUSED "))
        result.Reason =
            QStringLiteral("the bind helper %1 refused: %2").arg(AsHelper, QString::fromLatin1(reply.mid(8)));
    else
        result.Reason = QStringLiteral("the bind helper %1 gave no answer").arg(AsHelper);
    return result;
}

bool AdoptPrivilegedUdp(QUdpSocket& ASocket, const QHostAddress& AAddress, quint16 APort, bool AbShared,
                        QString* AsReason)
{
    const TPrivilegedBinding binding = BindPrivilegedUdp(AAddress, APort, AbShared);
    // Qt asks for each datagram's destination and interface on sockets it creates itself; the
    // broadcast listener needs them to tell which interface a request came in on.
    const int one = 1;
    if (binding.Descriptor >= 0)
        setsockopt(int(binding.Descriptor), IPPROTO_IP, IP_PKTINFO, &one, sizeof one);
    if (binding.Descriptor >= 0 && ASocket.setSocketDescriptor(binding.Descriptor, QUdpSocket::BoundState))
        return true;
    // Adoption failed, so the descriptor still belongs to this function and must be closed here;
    // after a successful adoption ASocket owns it.
    if (binding.Descriptor >= 0) {
        close(int(binding.Descriptor));
        *AsReason = QStringLiteral("the socket from the bind helper could not be used: %1")
                        .arg(ASocket.errorString());
    } else {
        *AsReason = binding.Reason;
    }
    return false;
}

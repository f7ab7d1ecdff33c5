/*
 * tarvo-bind-helper: binds the UDP ports of the network firmware upgrade (9, 67, 68 and 69) for a
 * program that may not bind ports below 1024, and hands the bound sockets back. It is the only part
 * that holds CAP_NET_BIND_SERVICE, so it stays small, links only the C library and does nothing
 * else: no other socket kinds, ports or addresses, no files, no programs.
 *
 * The caller starts it with a Unix SOCK_SEQPACKET socket as standard input and sends one request
 * per packet:
 *     UDP <IPv4 address> <port> SHARED|EXCLUSIVE
 * The address is one of this computer's interface addresses or 0.0.0.0; SHARED lets other sockets
 * of the same user bind the same port (SO_REUSEPORT), such as the caller's own pair of a station
 * address and the wildcard. SO_REUSEADDR would also share it with another user's socket that set
 * it, a root DHCP service's for one, whose unicast requests would then come here. Each request,
 * an empty or malformed one too, gets one reply packet:
 *     OK                  with the bound socket attached (SCM_RIGHTS)
 *     ERR <errno>         when the system refused the bind
 *     REFUSED <reason>    when the request is not one this helper serves
 * The helper ends when the caller closes its end.
 */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <errno.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

enum { MaxRequest = 64, ChannelFd = 0 };

static const unsigned short AllowedPorts[] = {9, 67, 68, 69};

static int IsAllowedPort(unsigned long port)
{
    for (size_t i = 0; i < sizeof AllowedPorts / sizeof AllowedPorts[0]; ++i)
        if (port == AllowedPorts[i])
            return 1;
    return 0;
}

/* Addresses are looked up per request: interfaces come and go while the caller runs. */
static int IsLocalAddress(struct in_addr address)
{
    if (address.s_addr == htonl(INADDR_ANY))
        return 1;
    struct ifaddrs* list = NULL;
    if (getifaddrs(&list) != 0)
        return 0;
    int found = 0;
    for (const struct ifaddrs* entry = list; entry && !found; entry = entry->ifa_next)
        found = entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET &&
                ((const struct sockaddr_in*)entry->ifa_addr)->sin_addr.s_addr == address.s_addr;
    freeifaddrs(list);
    return found;
}

static void Reply(const char* text, int fd)
{
    struct iovec part = {(void*)text, strlen(text)};
    union {
        char buffer[CMSG_SPACE(sizeof(int))];
        struct cmsghdr align;
    } control;
    struct msghdr message = {0};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    if (fd >= 0) {
        memset(&control, 0, sizeof control);
        message.msg_control = control.buffer;
        message.msg_controllen = sizeof control.buffer;
        struct cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        memcpy(CMSG_DATA(header), &fd, sizeof fd);
    }
    while (sendmsg(ChannelFd, &message, MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
}

/* Parses "UDP <address> <port> SHARED|EXCLUSIVE" strictly; NULL when valid, else the reason. */
static const char* ParseRequest(char* text, struct sockaddr_in* where, int* shared)
{
    char* rest = NULL;
    const char* kind = strtok_r(text, " ", &rest);
    const char* address = strtok_r(NULL, " ", &rest);
    const char* port = strtok_r(NULL, " ", &rest);
    const char* mode = strtok_r(NULL, " ", &rest);
    if (!kind || !address || !port || !mode || strtok_r(NULL, " ", &rest))
        return "malformed request";
    if (strcmp(kind, "UDP") != 0)
        return "only UDP sockets are served";
    memset(where, 0, sizeof *where);
    where->sin_family = AF_INET;
    if (inet_pton(AF_INET, address, &where->sin_addr) != 1)
        return "no IPv4 address";
    if (!IsLocalAddress(where->sin_addr))
        return "not an address of this computer";
    char* end = NULL;
    errno = 0;
    const unsigned long number = strtoul(port, &end, 10);
    if (errno != 0 || *end != '\0' || port[0] < '0' || port[0] > '9' || !IsAllowedPort(number))
        return "only ports 9, 67, 68 and 69 are served";
    where->sin_port = htons((unsigned short)number);
    if (strcmp(mode, "SHARED") == 0)
        *shared = 1;
    else if (strcmp(mode, "EXCLUSIVE") == 0)
        *shared = 0;
    else
        return "the mode is SHARED or EXCLUSIVE";
    return NULL;
}

static void Serve(char* request)
{
    struct sockaddr_in where;
    int shared = 0;
    const char* refusal = ParseRequest(request, &where, &shared);
    if (refusal) {
        char text[MaxRequest + 16];
        snprintf(text, sizeof text, "REFUSED %s", refusal);
        Reply(text, -1);
        return;
    }
    const int one = 1;
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0 || (shared && setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) != 0) ||
        setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) != 0 ||
        bind(fd, (const struct sockaddr*)&where, sizeof where) != 0) {
        char text[32];
        snprintf(text, sizeof text, "ERR %d", errno);
        if (fd >= 0)
            close(fd);
        Reply(text, -1);
        return;
    }
    Reply("OK", fd);
    close(fd);
}

int main(void)
{
    /* Only a caller that set up the channel gets an answer; a terminal or a file gets nothing. */
    int type = 0;
    socklen_t length = sizeof type;
    if (getsockopt(ChannelFd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_SEQPACKET) {
        fputs("tarvo-bind-helper: serves the upgrade ports to the Tarvo programs only; "
              "it is not meant to be run by hand\n",
              stderr);
        return 2;
    }
    /* With the sender's credentials attached to every packet, an empty request (which carries
       them) is told apart from the caller closing its end (which does not). */
    const int one = 1;
    if (setsockopt(ChannelFd, SOL_SOCKET, SO_PASSCRED, &one, sizeof one) != 0)
        return 1;
    for (;;) {
        char request[MaxRequest + 1];
        struct iovec part = {request, MaxRequest};
        /* Room for the credentials alone: descriptors a caller attaches are discarded unopened. */
        union {
            char buffer[CMSG_SPACE(sizeof(struct ucred))];
            struct cmsghdr align;
        } control;
        struct msghdr message = {0};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control.buffer;
        message.msg_controllen = sizeof control.buffer;
        /* With MSG_TRUNC the packet's full size comes back, so an overlong one is never cut to a
           valid-looking request. */
        const ssize_t size = recvmsg(ChannelFd, &message, MSG_TRUNC | MSG_CMSG_CLOEXEC);
        if (size < 0 && errno == EINTR)
            continue;
        if (size < 0)
            return 1;
        if (size == 0 && message.msg_controllen == 0)
            return 0;
        /* A NUL inside would end the text early: the part before it is never taken for the
           request. */
        if (size == 0 || size > MaxRequest || (message.msg_flags & MSG_CTRUNC) ||
            memchr(request, '\0', (size_t)size)) {
            Reply("REFUSED malformed request", -1);
            continue;
        }
        request[size] = '\0';
        Serve(request);
    }
}

/*
 * Sends one IPv4 UDP datagram with sendmsg, handing the kernel the wanted source address in an
 * IP_PKTINFO control message beside the payload.
 */
#include "SendFrom.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

bool SendDatagramFrom(qintptr ADescriptor, const QHostAddress& AFrom, const QHostAddress& ATo, quint16 APort,
                      const QByteArray& AData)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(APort);
    to.sin_addr.s_addr = htonl(ATo.toIPv4Address());

    iovec data{const_cast<char*>(AData.constData()), size_t(AData.size())};
    // Aligned for cmsghdr because the header is written in place through CMSG_FIRSTHDR; CMSG_SPACE
    // counts the padding too.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = &to;
    message.msg_namelen = sizeof to;
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;

    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    // The interface index in info stays 0, so only the source address is chosen here.
    info.ipi_spec_dst.s_addr = htonl(AFrom.toIPv4Address());
    std::memcpy(CMSG_DATA(header), &info, sizeof info);

    return ::sendmsg(int(ADescriptor), &message, 0) == AData.size();
}

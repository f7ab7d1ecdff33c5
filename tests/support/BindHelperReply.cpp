/*
 * Receives one packet from a socket together with the file descriptor that may travel beside it as
 * ancillary data.
 */
#include "BindHelperReply.h"

#include <cstring>
#include <sys/socket.h>

BindHelperReply ReceiveBindHelperReply(int AChannel)
{
    char text[128];
    iovec part{text, sizeof text};
    char control[CMSG_SPACE(sizeof(int))];
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t size = recvmsg(AChannel, &message, MSG_CMSG_CLOEXEC);
    BindHelperReply reply;
    const cmsghdr* header = CMSG_FIRSTHDR(&message);
    // Without a passed descriptor the field stays -1.
    if (header && header->cmsg_type == SCM_RIGHTS)
        memcpy(&reply.Descriptor, CMSG_DATA(header), sizeof reply.Descriptor);
    // A closed channel (0) or an error (-1) leaves the text empty.
    if (size > 0)
        reply.Text = QByteArray(text, int(size));
    return reply;
}

/*
 * Builds a complete Ethernet frame with IPv4 and UDP headers by hand and sends it through a packet
 * socket, so the kernel fills in no source address. The frame starts as zeros, and only fields
 * that differ from zero are written, at fixed offsets. The socket lives for one call.
 */
#include "bootloader_raw.h"

#include <QtEndian>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

quint16 Checksum(const uchar* AData, int ASize)
{
    quint32 sum = 0;
    for (int i = 0; i + 1 < ASize; i += 2)
        sum += quint32(AData[i] << 8 | AData[i + 1]);
    // Folding can carry again, hence the loop: 0x2FFFE becomes 0x10000, then 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}

void PutWord(QByteArray& AData, int AOffset, quint16 AValue)
{
    qToBigEndian(AValue, AData.data() + AOffset);
}

} // namespace

bool SendUnconfiguredBroadcast(const QString& AsInterface, const QByteArray& ASourceMac, quint16 ASourcePort,
                               quint16 ADestPort, const QByteArray& APayload, QString* AsError)
{
    const unsigned index = if_nametoindex(AsInterface.toLocal8Bit().constData());
    if (index == 0) {
        *AsError = QStringLiteral("no interface %1").arg(AsInterface);
        return false;
    }
    constexpr int EthSize = 14, IpSize = 20, UdpSize = 8;
    QByteArray frame(EthSize + IpSize + UdpSize, '\0');
    frame.replace(0, 6, QByteArray(6, char(0xFF)));
    // The MAC must have six bytes; a shorter one would shrink the frame and shift the fields
    // behind it.
    frame.replace(6, 6, ASourceMac.left(6));
    PutWord(frame, 12, ETHERTYPE_IP);
    // IPv4 header: source 0.0.0.0, destination 255.255.255.255, UDP, no options.
    frame[EthSize] = 0x45;
    // Both length fields count their own header: 300 bytes of payload give 328 here and 308 in the
    // UDP header.
    PutWord(frame, EthSize + 2, quint16(IpSize + UdpSize + APayload.size()));
    frame[EthSize + 8] = 64;
    frame[EthSize + 9] = 17;
    frame.replace(EthSize + 16, 4, QByteArray(4, char(0xFF)));
    // Comes after the other IP fields, while the checksum field itself is still zero, as the sum
    // requires.
    PutWord(frame, EthSize + 10,
            Checksum(reinterpret_cast<const uchar*>(frame.constData()) + EthSize, IpSize));
    // UDP header; checksum 0 means "none" over IPv4.
    PutWord(frame, EthSize + IpSize, ASourcePort);
    PutWord(frame, EthSize + IpSize + 2, ADestPort);
    PutWord(frame, EthSize + IpSize + 4, quint16(UdpSize + APayload.size()));
    frame += APayload;

    const int fd = socket(AF_PACKET, SOCK_RAW, htons(ETH_P_IP));
    if (fd < 0) {
        *AsError = QStringLiteral("raw socket: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    sockaddr_ll to{};
    to.sll_family = AF_PACKET;
    to.sll_ifindex = int(index);
    to.sll_halen = 6;
    std::memset(to.sll_addr, 0xFF, 6);
    const ssize_t sent =
        sendto(fd, frame.constData(), size_t(frame.size()), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    // The error text is taken before close(), which may change errno.
    if (sent != frame.size())
        *AsError = QStringLiteral("raw send: %1").arg(QString::fromLocal8Bit(strerror(errno)));
    close(fd);
    return sent == frame.size();
}

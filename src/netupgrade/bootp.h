#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <optional>

// A BOOTP datagram (RFC 951) exactly as it travels: multi-byte fields stay in network byte order.
#pragma pack(push, 1)
struct TBootpPacket
{
    static constexpr int Size = 300;

    quint8 ucOp = 0; // 1 request, 2 reply
    quint8 ucHType = 0;
    quint8 ucHLen = 0;
    quint8 ucHops = 0;
    quint32 ulXID = 0;
    quint16 usSecs = 0;
    quint16 usFlags = 0;
    quint32 ulCIAddr = 0;
    quint32 ulYIAddr = 0;
    quint32 ulSIAddr = 0;
    quint32 ulGIAddr = 0;
    quint8 pucCHAddr[16] = {};
    char pcSName[64] = {}; // a device's request carries its firmware tag in the first 4 bytes
    char pcFile[128] = {};
    quint8 bootpb1 = 0, bootpb2 = 0, bootpb3 = 0, bootpb4 = 0, bootpb5 = 0, bootpb6 = 0;
    quint32 NiAddr = 0;
    quint8 PxeUseSet[54] = {};

    QByteArray ArrByte() const;
    static TBootpPacket FromBytes(const QByteArray& AData);

    // The device's MAC as 12 upper-case hex digits.
    QString MacText() const;
    // The firmware tag of a device's request.
    QByteArray Tag() const { return QByteArray(pcSName, 4); }
};
#pragma pack(pop)

static_assert(sizeof(TBootpPacket) == TBootpPacket::Size);
static_assert(offsetof(TBootpPacket, pucCHAddr) == 28 && offsetof(TBootpPacket, pcSName) == 44);
static_assert(offsetof(TBootpPacket, NiAddr) == 242 && offsetof(TBootpPacket, PxeUseSet) == 246);

inline constexpr quint8 BootRequest = 1;
inline constexpr quint8 BootReply = 2;
inline constexpr quint8 HTypeEthernet = 1;

// The request a boot loader sends, or nothing: exactly 300 bytes, a request, Ethernet with a 6-byte
// address, no relay hops and no flags.
std::optional<TBootpPacket> AcceptBootpRequest(const QByteArray& AData);

// The answer to ARequest: the device is to take AsDevIp and fetch its file from AsSvrIp. Every other
// byte is the request's, so the device finds its transaction id, MAC and tag again.
TBootpPacket MakeBootpReply(const TBootpPacket& ARequest, const QString& AsDevIp, const QString& AsSvrIp);

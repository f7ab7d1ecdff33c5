/*
 * Turns datagrams into TBootpPacket and back by copying the packed struct's raw bytes, lets
 * through only the requests a boot loader sends, and builds the reply from the accepted request.
 */
#include "bootp.h"

#include "uPublic.h"

#include <QHostAddress>
#include <QtEndian>
#include <cstring>

QByteArray TBootpPacket::ArrByte() const
{
    return QByteArray(reinterpret_cast<const char*>(this), Size);
}

TBootpPacket TBootpPacket::FromBytes(const QByteArray& AData)
{
    TBootpPacket packet;
    // Copies at most 300 bytes; after shorter data the rest of the packet stays zero.
    std::memcpy(&packet, AData.constData(), size_t(qMin<qsizetype>(AData.size(), Size)));
    return packet;
}

QString TBootpPacket::MacText() const
{
    return BufToHex(reinterpret_cast<const char*>(pucCHAddr), 6, QString());
}

std::optional<TBootpPacket> AcceptBootpRequest(const QByteArray& AData)
{
    if (AData.size() != TBootpPacket::Size)
        return std::nullopt;
    const TBootpPacket packet = TBootpPacket::FromBytes(AData);
    if (packet.ucOp != BootRequest || packet.ucHType != HTypeEthernet || packet.ucHLen != 6 ||
        packet.ucHops != 0 || packet.usFlags != 0)
        return std::nullopt;
    return packet;
}

TBootpPacket MakeBootpReply(const TBootpPacket& ARequest, const QString& AsDevIp, const QString& AsSvrIp)
{
    TBootpPacket reply = ARequest;
    reply.ucOp = BootReply;
    const quint32 devIp = qToBigEndian(QHostAddress(AsDevIp).toIPv4Address());
    reply.ulCIAddr = devIp;
    reply.ulYIAddr = devIp;
    reply.ulSIAddr = qToBigEndian(QHostAddress(AsSvrIp).toIPv4Address());
    return reply;
}

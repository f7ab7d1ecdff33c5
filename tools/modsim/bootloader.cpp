/*
 * Takes a loader through wake-up, address and transfer on byte arrays alone; the caller moves the
 * datagrams. FState enforces the order: a BOOTP reply counts only while an address is asked for,
 * TFTP data only while fetching. A wake-up is taken in any state and starts over.
 */
#include "bootloader.h"

#include "bootp.h"
#include "uTftpPacket.h"

#include <QHostAddress>
#include <QRandomGenerator>
#include <QtEndian>
#include <cstring>

namespace {

constexpr int BlockSize = 512;

} // namespace

TBootLoader::TBootLoader(const TConfig& AConfig)
    : FConfig(AConfig)
{
    if (FConfig.RequestMac.isEmpty())
        FConfig.RequestMac = FConfig.Mac;
}

bool TBootLoader::WakeUp(const QByteArray& ADatagram)
{
    // The whole datagram must match: 6 bytes of 0xAA and four times the 6-byte MAC, 30 bytes in
    // all.
    if (ADatagram != QByteArray(6, char(0xAA)) + FConfig.Mac.repeated(4))
        return false;
    TBootpPacket request;
    request.ucOp = BootRequest;
    request.ucHType = HTypeEthernet;
    request.ucHLen = 6;
    request.ulXID = QRandomGenerator::global()->generate();
    std::memcpy(request.pucCHAddr, FConfig.RequestMac.constData(), 6);
    // Padded with zeros or cut to exactly 4 bytes, so the copy never reads past a short tag.
    std::memcpy(request.pcSName, FConfig.Tag.leftJustified(4, '\0', true).constData(), 4);
    FRequest = request.ArrByte();
    FState = bsAskingAddress;
    FImage.clear();
    FNextBlock = 1;
    return true;
}

bool TBootLoader::BootpReply(const QByteArray& ADatagram)
{
    if (FState != bsAskingAddress || ADatagram.size() != TBootpPacket::Size)
        return false;
    const TBootpPacket reply = TBootpPacket::FromBytes(ADatagram);
    const TBootpPacket request = TBootpPacket::FromBytes(FRequest);
    if (reply.ucOp != BootReply || reply.ulXID != request.ulXID ||
        std::memcmp(reply.pucCHAddr, request.pucCHAddr, 6) != 0)
        return false;
    FsYourIp = QHostAddress(qFromBigEndian(reply.ulYIAddr)).toString();
    FsServerIp = QHostAddress(qFromBigEndian(reply.ulSIAddr)).toString();
    FState = bsFetching;
    return true;
}

QByteArray TBootLoader::ReadRequest() const
{
    return TftpRequestPacket(opRrq, FConfig.FileName, QStringLiteral("octet"));
}

QByteArray TBootLoader::TftpDatagram(const QByteArray& ADatagram)
{
    if (FState != bsFetching)
        return QByteArray();
    const quint16 opcode = TftpOpcode(ADatagram);
    if (opcode == opError) {
        FState = bsFailed;
        FsFailure = QStringLiteral("server error %1: %2")
                        .arg(ParseTftpError(ADatagram).first)
                        .arg(ParseTftpError(ADatagram).second);
        return QByteArray();
    }
    if (opcode != opData)
        return QByteArray();
    const quint16 block = TftpBlock(ADatagram);
    // With FNextBlock at 5, block 4 is acknowledged again but not stored twice, block 5 is
    // appended and others are ignored. The cast matters after block 65535: FNextBlock wraps to 0,
    // and 0 - 1 must compare as 65535.
    if (block == quint16(FNextBlock - 1))
        return FConfig.NeverAck ? QByteArray() : TftpAckPacket(block); // our answer was lost
    if (block != FNextBlock)
        return QByteArray();
    const QByteArray payload = ADatagram.mid(4);
    FImage += payload;
    ++FNextBlock;
    // A short block ends the file. An image of 1024 bytes therefore needs a third, empty block.
    if (payload.size() < BlockSize)
        FState = bsDone;
    return FConfig.NeverAck ? QByteArray() : TftpAckPacket(block);
}

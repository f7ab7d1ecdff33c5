#include "uTftpTransfer.h"

#include <QIODevice>

namespace {

bool ReadNumber(const QString& AsValue, int AMin, int AMax, int& AValue)
{
    bool ok = false;
    const int value = AsValue.toInt(&ok);
    if (!ok || value < AMin || value > AMax)
        return false;
    AValue = value;
    return true;
}

bool Agreed(const TTftpOptions& AOptions, const QString& AsName)
{
    for (const auto& option : AOptions)
        if (option.first == AsName)
            return true;
    return false;
}

} // namespace

TTftpTransfer::TTftpTransfer(QIODevice& ASource, const TTftpRequest& ARequest, const TTftpLimits& ALimits)
    : FSource(ASource)
    , FTimeoutMs(ALimits.TimeoutMs)
    , FMaxRetransmits(ALimits.MaxRetransmits)
{
    Negotiate(ARequest, ALimits);
}

void TTftpTransfer::Negotiate(const TTftpRequest& ARequest, const TTftpLimits& ALimits)
{
    // Options with values out of range are left out of the answer, which refuses them (RFC 2347).
    for (const auto& [name, value] : ARequest.Options) {
        if (Agreed(FAgreed, name))
            continue;
        int number = 0;
        if (name == QLatin1String("blksize") && ReadNumber(value, 8, 65464, number)) {
            FBlockSize = qMin(number, ALimits.MaxBlockSize);
            FAgreed.append({name, QString::number(FBlockSize)});
        } else if (name == QLatin1String("windowsize") && ReadNumber(value, 1, 65535, number)) {
            FWindowSize = qMin(number, ALimits.MaxWindowSize);
            FAgreed.append({name, QString::number(FWindowSize)});
        } else if (name == QLatin1String("timeout") &&
                   ReadNumber(value, 1, ALimits.MaxTimeoutSeconds, number)) {
            FTimeoutMs = number * 1000;
            FAgreed.append({name, QString::number(number)});
        } else if (name == QLatin1String("tsize") && !FSource.isSequential()) {
            FAgreed.append({name, QString::number(FSource.size() - FSource.pos())});
        }
    }
    // The window may be smaller than asked (RFC 7440), and is when large blocks would make it big.
    const int windowCap = qMax(1, ALimits.MaxWindowBytes / FBlockSize);
    if (FWindowSize > windowCap) {
        FWindowSize = windowCap;
        for (auto& option : FAgreed)
            if (option.first == QLatin1String("windowsize"))
                option.second = QString::number(FWindowSize);
    }
}

TTftpTransfer::TDatagrams TTftpTransfer::Start()
{
    if (!FAgreed.isEmpty()) {
        FState = tsWaitOackAck;
        FOack = TftpOackPacket(FAgreed);
        return {FOack};
    }
    FState = tsSending;
    if (!FillWindow())
        return Fail(QStringLiteral("cannot read the file"), TftpErrorPacket(ecNotDefined, "Read error"));
    return Window();
}

TTftpTransfer::TDatagrams TTftpTransfer::Receive(const QByteArray& AData)
{
    if (Finished())
        return {};
    const quint16 opcode = TftpOpcode(AData);
    if (opcode == opError)
        return Fail(QStringLiteral("the client ended the transfer: %1").arg(ParseTftpError(AData).second));
    if (opcode != opAck || AData.size() < 4)
        return Fail(QStringLiteral("unexpected datagram"),
                    TftpErrorPacket(ecIllegalOperation, "Illegal TFTP operation"));
    const quint16 block = TftpBlock(AData);
    if (FState == tsWaitOackAck) {
        if (block != 0)
            return {};
        FState = tsSending;
        FRetransmits = 0;
        if (!FillWindow())
            return Fail(QStringLiteral("cannot read the file"), TftpErrorPacket(ecNotDefined, "Read error"));
        return Window();
    }
    return Acknowledged(block);
}

TTftpTransfer::TDatagrams TTftpTransfer::Acknowledged(quint16 ABlock)
{
    size_t acked = 0;
    while (acked < FWindow.size() && quint16(FWindow[acked].Index) != ABlock)
        ++acked;
    if (acked == FWindow.size()) {
        // An answer to the window before this one: a windowing client lost part of this window and
        // asks for it again (RFC 7440). Without windows it is a late duplicate, and answering it
        // would double every later block (the "Sorcerer's Apprentice" of RFC 1123).
        const bool previous = !FWindow.empty() && quint16(FWindow.front().Index - 1) == ABlock;
        if (previous && FWindowSize > 1) {
            // A resend as after a time-out, and counted so: a client that keeps asking without
            // taking any block can neither hold the transfer open nor multiply its traffic for ever.
            if (++FRetransmits > FMaxRetransmits)
                return Fail(QStringLiteral("the client keeps asking for the same window"),
                            TftpErrorPacket(ecNotDefined, "Too many resends"));
            return Window();
        }
        return {};
    }
    const bool final = FWindow[acked].Final;
    FWindow.erase(FWindow.begin(), FWindow.begin() + qsizetype(acked) + 1);
    FRetransmits = 0;
    if (final) {
        FState = tsSucceeded;
        return {};
    }
    if (!FillWindow())
        return Fail(QStringLiteral("cannot read the file"), TftpErrorPacket(ecNotDefined, "Read error"));
    return Window();
}

TTftpTransfer::TDatagrams TTftpTransfer::Expire()
{
    if (Finished())
        return {};
    if (++FRetransmits > FMaxRetransmits)
        return Fail(QStringLiteral("timed out"));
    return FState == tsWaitOackAck ? TDatagrams{FOack} : Window();
}

TTftpTransfer::TDatagrams TTftpTransfer::Fail(const QString& AsWhy, const QByteArray& AToPeer)
{
    FState = tsFailed;
    FsFailure = AsWhy;
    if (AToPeer.isEmpty())
        return {};
    return {AToPeer};
}

bool TTftpTransfer::FillWindow()
{
    while (!FFinalRead && FWindow.size() < size_t(FWindowSize)) {
        QByteArray packet = TftpDataPacket(quint16(FNextIndex), QByteArray(FBlockSize, Qt::Uninitialized));
        const qint64 read = FSource.read(packet.data() + 4, FBlockSize);
        if (read < 0)
            return false;
        packet.truncate(4 + read);
        // A block shorter than the block size ends the transfer; so an exact multiple ends with an
        // empty block.
        FFinalRead = read < FBlockSize;
        FWindow.push_back({FNextIndex++, packet, FFinalRead});
    }
    return true;
}

TTftpTransfer::TDatagrams TTftpTransfer::Window() const
{
    TDatagrams datagrams;
    datagrams.reserve(FWindow.size());
    for (const TBlock& block : FWindow)
        datagrams.push_back(block.Packet);
    return datagrams;
}

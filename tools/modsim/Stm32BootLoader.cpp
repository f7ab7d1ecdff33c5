#include "Stm32BootLoader.h"

#include "BootLoaderFrames.h"

#include <QtEndian>
#include <algorithm>

namespace {

constexpr quint8 SyncByte = 0x7F;

enum TeCommand : quint8
{
    cmGet = 0x00,
    cmGetVersion = 0x01,
    cmGetId = 0x02,
    cmReadMemory = 0x11,
    cmGo = 0x21,
    cmWriteMemory = 0x31,
    cmExtendedErase = 0x44
};

// Extended Erase codes above the page numbers; of them a single-bank chip knows only this one.
constexpr quint16 EraseAllCode = 0xFFFF;
constexpr quint16 FirstSpecialEraseCode = 0xFFF0;

QString Hex32(quint32 AValue)
{
    return QStringLiteral("0x%1").arg(AValue, 8, 16, QLatin1Char('0'));
}

} // namespace

TStm32BootLoader::TStm32BootLoader(const TrStm32Chip& AChip, const QByteArray& AFlash)
    : FChip(AChip)
    , FMemory({AChip.flashStart, AChip.flashSize, AChip.erasedByte, AChip.ramStart, AChip.ramSize}, AFlash)
{}

TStm32BootLoader::TrReply TStm32BootLoader::Feed(const QByteArray& ABytes)
{
    TrReply reply;
    FIn += ABytes;
    while (Step(reply)) {
    }
    return reply;
}

TrBootLoaderReply TStm32BootLoader::Hear(const QByteArray& ABytes)
{
    TrReply reply = Feed(ABytes);
    TrBootLoaderReply heard{{}, reply.flashChanged, reply.events, reply.runFrom};
    if (!reply.bytes.isEmpty())
        heard.pieces.append({0, reply.bytes});
    return heard;
}

bool TStm32BootLoader::Step(TrReply& AReply)
{
    switch (FeState) {
    case esRunning:
        FIn.clear();
        return false;
    case esWaitSync:
        if (FIn.isEmpty())
            return false;
        // The boot loader measures the baud rate on the sync byte; anything before it is noise.
        if (quint8(TakeFront(FIn, 1)[0]) == SyncByte) {
            AReply.bytes += Ack;
            AReply.events << QStringLiteral("SYNC");
            FeState = esCommand;
        }
        return true;
    case esCommand: {
        if (FIn.size() < 2)
            return false;
        const QByteArray pair = TakeFront(FIn, 2);
        if (IsComplementPair(pair))
            Command(quint8(pair[0]), AReply);
        else
            AReply.bytes += Nack;
        return true;
    }
    case esAddress: {
        if (FIn.size() < 5)
            return false;
        const QByteArray frame = TakeFront(FIn, 5);
        FeState = esCommand;
        if (XorChecksum(frame.left(4)) == frame[4])
            Address(qFromBigEndian<quint32>(frame.constData()), AReply);
        else
            AReply.bytes += Nack;
        return true;
    }
    case esReadLength: {
        if (FIn.size() < 2)
            return false;
        const QByteArray pair = TakeFront(FIn, 2);
        FeState = esCommand;
        if (IsComplementPair(pair))
            Read(quint8(pair[0]) + 1, AReply);
        else
            AReply.bytes += Nack;
        return true;
    }
    case esWriteData: {
        if (FIn.isEmpty())
            return false;
        // Count byte N, N + 1 data bytes, then the checksum over all of them.
        const int length = quint8(FIn[0]) + 1;
        if (FIn.size() < length + 2)
            return false;
        const QByteArray frame = TakeFront(FIn, length + 2);
        FeState = esCommand;
        if (XorChecksum(frame.chopped(1)) == frame.back())
            Write(frame.mid(1, length), AReply);
        else
            AReply.bytes += Nack;
        return true;
    }
    case esErase: {
        if (FIn.size() < 2)
            return false;
        // A two-byte count N and N + 1 two-byte page numbers, or a special code; then the checksum.
        const quint16 count = qFromBigEndian<quint16>(FIn.constData());
        const bool special = count >= FirstSpecialEraseCode;
        const int frameSize = special ? 3 : 2 + 2 * (count + 1) + 1;
        if (FIn.size() < frameSize)
            return false;
        const QByteArray frame = TakeFront(FIn, frameSize);
        FeState = esCommand;
        if (XorChecksum(frame.chopped(1)) != frame.back())
            AReply.bytes += Nack;
        else if (special)
            SpecialErase(count, AReply);
        else
            ErasePages(frame.mid(2, 2 * (count + 1)), AReply);
        return true;
    }
    }
    return false;
}

void TStm32BootLoader::Command(quint8 AbCommand, TrReply& AReply)
{
    switch (AbCommand) {
    case cmGet: {
        const QByteArray commands = QByteArray::fromRawData("\x00\x01\x02\x11\x21\x31\x44", 7);
        AReply.bytes += Ack;
        AReply.bytes += char(commands.size());
        AReply.bytes += char(FChip.protocolVersion);
        AReply.bytes += commands;
        AReply.bytes += Ack;
        AReply.events << QStringLiteral("GET");
        return;
    }
    case cmGetVersion:
        AReply.bytes += Ack;
        AReply.bytes += char(FChip.protocolVersion);
        AReply.bytes += QByteArray(2, '\0'); // the two option bytes of old protocol versions
        AReply.bytes += Ack;
        AReply.events << QStringLiteral("GET VERSION");
        return;
    case cmGetId:
        AReply.bytes += Ack;
        AReply.bytes += char(1); // two bytes follow
        AReply.bytes += char(FChip.productId >> 8);
        AReply.bytes += char(FChip.productId & 0xFF);
        AReply.bytes += Ack;
        AReply.events << QStringLiteral("GET ID");
        return;
    case cmReadMemory:
    case cmGo:
    case cmWriteMemory:
        AReply.bytes += Ack;
        FCommand = AbCommand;
        FeState = esAddress;
        return;
    case cmExtendedErase:
        AReply.bytes += Ack;
        FeState = esErase;
        return;
    default:
        AReply.bytes += Nack;
        AReply.events << QStringLiteral("NACK command 0x%1").arg(AbCommand, 2, 16, QLatin1Char('0'));
        return;
    }
}

void TStm32BootLoader::Address(quint32 AAddress, TrReply& AReply)
{
    if (!FMemory.At(AAddress, 1)) {
        AReply.bytes += Nack;
        AReply.events << QStringLiteral("NACK address %1").arg(Hex32(AAddress));
        return;
    }
    AReply.bytes += Ack;
    FAddress = AAddress;
    switch (FCommand) {
    case cmReadMemory:
        FeState = esReadLength;
        return;
    case cmWriteMemory:
        FeState = esWriteData;
        return;
    case cmGo:
        FeState = esRunning;
        AReply.runFrom = AAddress;
        AReply.events << QStringLiteral("GO %1").arg(Hex32(AAddress));
        return;
    }
}

void TStm32BootLoader::Read(int AiLength, TrReply& AReply)
{
    const char* memory = FMemory.At(FAddress, AiLength);
    if (!memory) {
        AReply.bytes += Nack;
        return;
    }
    AReply.bytes += Ack;
    AReply.bytes += QByteArray(memory, AiLength);
    AReply.events << QStringLiteral("READ %1 %2").arg(Hex32(FAddress)).arg(AiLength);
}

void TStm32BootLoader::Write(const QByteArray& AData, TrReply& AReply)
{
    char* memory = FMemory.At(FAddress, int(AData.size()));
    const bool flash = FMemory.IsFlash(FAddress);
    const bool erased = memory && std::all_of(memory, memory + AData.size(),
                                              [this](char AByte) { return AByte == FChip.erasedByte; });
    if (!memory || (flash && !erased)) {
        AReply.bytes += Nack;
        AReply.events << QStringLiteral("NACK write %1 %2").arg(Hex32(FAddress)).arg(AData.size());
        return;
    }
    std::copy(AData.begin(), AData.end(), memory);
    AReply.flashChanged = AReply.flashChanged || flash;
    AReply.bytes += Ack;
    AReply.events << QStringLiteral("WRITE %1 %2").arg(Hex32(FAddress)).arg(AData.size());
}

void TStm32BootLoader::ErasePages(const QByteArray& APageNumbers, TrReply& AReply)
{
    const int pageCount = FChip.flashSize / FChip.pageSize;
    QList<int> pages;
    for (int i = 0; i < APageNumbers.size(); i += 2)
        pages << qFromBigEndian<quint16>(APageNumbers.constData() + i);
    if (std::any_of(pages.begin(), pages.end(), [pageCount](int APage) { return APage >= pageCount; })) {
        AReply.bytes += Nack;
        AReply.events << QStringLiteral("NACK erase of a page past %1").arg(pageCount - 1);
        return;
    }
    for (int page : pages)
        std::fill_n(FMemory.Flash().begin() + page * FChip.pageSize, FChip.pageSize, FChip.erasedByte);
    AReply.flashChanged = true;
    AReply.bytes += Ack;
    AReply.events << QStringLiteral("ERASE %1 pages from %2").arg(pages.size()).arg(pages.first());
}

void TStm32BootLoader::SpecialErase(quint16 AwCode, TrReply& AReply)
{
    if (AwCode != EraseAllCode) {
        AReply.bytes += Nack;
        AReply.events << QStringLiteral("NACK erase code 0x%1").arg(AwCode, 4, 16, QLatin1Char('0'));
        return;
    }
    FMemory.Flash().fill(FChip.erasedByte);
    AReply.flashChanged = true;
    AReply.bytes += Ack;
    AReply.events << QStringLiteral("ERASE all");
}

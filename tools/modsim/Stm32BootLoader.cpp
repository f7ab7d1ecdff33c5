/*
 * Adds the STM32 commands, the write and the erase to the shared serial dialogue. The base class
 * cuts the input and calls the overrides here, which take their own frame, put the state back to
 * esCommand and answer with Ack or Nack. Writes and erases work on the shared memory and set
 * flashChanged when they touch flash. A refused request changes no memory.
 */
#include "Stm32BootLoader.h"

#include "BootLoaderFrames.h"

#include <QtEndian>
#include <algorithm>

namespace {

// The commands of this protocol beside the shared ones.
enum TeStm32Command : quint8
{
    cmGetVersion = 0x01,
    cmGetId = 0x02,
    cmExtendedErase = 0x44
};

// Extended Erase codes above the page numbers; of them a single-bank chip knows only this one.
constexpr quint16 EraseAllCode = 0xFFFF;
// Counts from 0xFFF0 up are codes without a page list, so this value decides how long an erase
// frame is.
constexpr quint16 FirstSpecialEraseCode = 0xFFF0;

} // namespace

// Eight digits show a full 32-bit address in the events, such as 0x08000000.
TStm32BootLoader::TStm32BootLoader(const TrStm32Chip& AChip, const QByteArray& AFlash)
    : TSerialBootLoader({AChip.flashStart, AChip.flashSize, AChip.erasedByte, AChip.ramStart, AChip.ramSize},
                        AFlash, 8)
    , FChip(AChip)
{}

// Lets Hear do the work and repacks its reply as a TrReply, with the pieces joined by Bytes().
TStm32BootLoader::TrReply TStm32BootLoader::Feed(const QByteArray& ABytes)
{
    const TrBootLoaderReply heard = Hear(ABytes);
    return {heard.Bytes(), heard.flashChanged, heard.events, heard.runFrom};
}

bool TStm32BootLoader::StepWriteData(TrBootLoaderReply& AReply)
{
    bool sound = false;
    const std::optional<QByteArray> data = TakeWriteData(sound);
    if (!data)
        return false;
    if (sound)
        Write(*data, AReply);
    else
        Say(AReply, Nack);
    return true;
}

bool TStm32BootLoader::StepErase(TrBootLoaderReply& AReply)
{
    if (FIn.size() < 2)
        return false;
    // A two-byte count N and N + 1 two-byte page numbers, or a special code; then the checksum.
    const quint16 count = qFromBigEndian<quint16>(FIn.constData());
    const bool special = count >= FirstSpecialEraseCode;
    // A count of 1 means two pages: 2 count bytes, 4 bytes of page numbers and the checksum make
    // 7. A special code has no page list and takes 3.
    const int frameSize = special ? 3 : 2 + 2 * (count + 1) + 1;
    if (FIn.size() < frameSize)
        return false;
    const QByteArray frame = TakeFront(FIn, frameSize);
    FeState = esCommand;
    if (XorChecksum(frame.chopped(1)) != frame.back())
        Say(AReply, Nack);
    else if (special)
        SpecialErase(count, AReply);
    else
        ErasePages(frame.mid(2, 2 * (count + 1)), AReply);
    return true;
}

bool TStm32BootLoader::OwnCommand(quint8 AbCommand, TrBootLoaderReply& AReply)
{
    switch (AbCommand) {
    case cmGet: {
        // The length is given because the list starts with a zero byte, at which a text
        // constructor would stop.
        const QByteArray commands = QByteArray::fromRawData("\x00\x01\x02\x11\x21\x31\x44", 7);
        Say(AReply, Ack);
        // The protocol sends the number of bytes less one. The version and seven commands make 8
        // bytes, so the size of the list, 7, is already the right value.
        Say(AReply, char(commands.size()));
        Say(AReply, char(FChip.protocolVersion));
        Say(AReply, commands);
        Say(AReply, Ack);
        AReply.events << QStringLiteral("GET");
        return true;
    }
    case cmGetVersion:
        Say(AReply, Ack);
        Say(AReply, char(FChip.protocolVersion));
        Say(AReply, QByteArray(2, '\0')); // the two option bytes of old protocol versions
        Say(AReply, Ack);
        AReply.events << QStringLiteral("GET VERSION");
        return true;
    case cmGetId:
        Say(AReply, Ack);
        Say(AReply, char(1)); // two bytes follow
        // The high byte goes first, so an id of 0x1234 is sent as 12 34.
        Say(AReply, char(FChip.productId >> 8));
        Say(AReply, char(FChip.productId & 0xFF));
        Say(AReply, Ack);
        AReply.events << QStringLiteral("GET ID");
        return true;
    case cmExtendedErase:
        // This Ack accepts only the command; the erase frame that follows gets an answer of its
        // own from StepErase.
        Say(AReply, Ack);
        FeState = esErase;
        return true;
    default:
        return false;
    }
}

void TStm32BootLoader::Write(const QByteArray& AData, TrBootLoaderReply& AReply)
{
    char* memory = FMemory.At(FAddress, int(AData.size()));
    const bool flash = FMemory.IsFlash(FAddress);
    // The null test comes first, as all_of must not run over a range that At refused.
    const bool erased = memory && std::all_of(memory, memory + AData.size(),
                                              [this](char AByte) { return AByte == FChip.erasedByte; });
    // Flash takes data only where the whole range is erased, so a second write to the same place
    // needs an erase between. RAM may be overwritten freely.
    if (!memory || (flash && !erased)) {
        Say(AReply, Nack);
        AReply.events << QStringLiteral("NACK write %1 %2").arg(Hex(FAddress)).arg(AData.size());
        return;
    }
    std::copy(AData.begin(), AData.end(), memory);
    // One reply can cover several frames, so a RAM write must not clear the flag that an earlier
    // flash write set.
    AReply.flashChanged = AReply.flashChanged || flash;
    Say(AReply, Ack);
    AReply.events << QStringLiteral("WRITE %1 %2").arg(Hex(FAddress)).arg(AData.size());
}

void TStm32BootLoader::ErasePages(const QByteArray& APageNumbers, TrBootLoaderReply& AReply)
{
    const int pageCount = FChip.flashSize / FChip.pageSize;
    QList<int> pages;
    for (int i = 0; i < APageNumbers.size(); i += 2)
        pages << qFromBigEndian<quint16>(APageNumbers.constData() + i);
    // All numbers are checked before the first page is erased, so one bad number leaves the flash
    // as it was. With 64 pages, 63 is the last one accepted.
    if (std::any_of(pages.begin(), pages.end(), [pageCount](int APage) { return APage >= pageCount; })) {
        Say(AReply, Nack);
        AReply.events << QStringLiteral("NACK erase of a page past %1").arg(pageCount - 1);
        return;
    }
    for (int page : pages)
        std::fill_n(FMemory.Flash().begin() + page * FChip.pageSize, FChip.pageSize, FChip.erasedByte);
    AReply.flashChanged = true;
    Say(AReply, Ack);
    // The frame always names at least one page, so first() has an element. A page named twice is
    // erased twice and counted twice.
    AReply.events << QStringLiteral("ERASE %1 pages from %2").arg(pages.size()).arg(pages.first());
}

void TStm32BootLoader::SpecialErase(quint16 AwCode, TrBootLoaderReply& AReply)
{
    if (AwCode != EraseAllCode) {
        Say(AReply, Nack);
        AReply.events << QStringLiteral("NACK erase code 0x%1").arg(AwCode, 4, 16, QLatin1Char('0'));
        return;
    }
    // Fills the flash only; RAM keeps its contents.
    FMemory.Flash().fill(FChip.erasedByte);
    AReply.flashChanged = true;
    Say(AReply, Ack);
    AReply.events << QStringLiteral("ERASE all");
}

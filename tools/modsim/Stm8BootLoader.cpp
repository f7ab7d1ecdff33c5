/*
 * Decodes the erase and write frames of a simulated STM8 boot loader, applies them to its memory
 * and gives each acknowledgement the time the chip would be busy. OwnCommand answers Get at once;
 * for Erase it only acknowledges and sets FeState, and StepErase then collects the frame,
 * returning false with the bytes left in FIn until it is complete. StepWriteData hands accepted
 * data to Write. Every refusal is decided before memory is touched, so a NACK leaves the flash as
 * it was.
 */
#include "Stm8BootLoader.h"

#include "BootLoaderFrames.h"

#include <algorithm>

namespace {

// The command of this protocol beside the shared ones.
constexpr quint8 cmEraseMemory = 0x43;

} // namespace

TStm8BootLoader::TStm8BootLoader(const TrStm8Chip& AChip, const QByteArray& AFlash)
    : TSerialBootLoader({AChip.flashStart, AChip.flashSize, '\0', RamStart, RamSize}, AFlash, 4)
    , FChip(AChip)
{}

bool TStm8BootLoader::StepWriteData(TrReply& AReply)
{
    bool sound = false;
    const std::optional<QByteArray> data = TakeWriteData(sound);
    if (!data)
        return false;
    // Unsound and refused frames count too, so a repeated frame has a new number. With
    // nackWriteFrom 3 and nackWriteTimes 2, frames 3 and 4 are refused and frame 5 passes; with
    // nackWriteTimes 0, every frame from 3 on is refused.
    ++FiWriteFrames;
    const bool refused =
        FChip.nackWriteFrom > 0 && FiWriteFrames >= FChip.nackWriteFrom &&
        (FChip.nackWriteTimes == 0 || FiWriteFrames < FChip.nackWriteFrom + FChip.nackWriteTimes);
    if (!sound || data->size() > BlockSize || refused) {
        Say(AReply, Nack);
        AReply.events << QStringLiteral("NACK write %1 %2").arg(Hex(FAddress)).arg(data->size());
    } else {
        Write(*data, AReply);
    }
    return true;
}

bool TStm8BootLoader::StepErase(TrReply& AReply)
{
    if (FIn.size() < 2)
        return false;
    // 0xFF 0x00 erases everything; else a count N, N + 1 sector codes and their XOR.
    if (quint8(FIn[0]) == 0xFF) {
        const QByteArray pair = TakeFront(FIn, 2);
        FeState = esCommand;
        if (pair[1] == 0)
            EraseAll(AReply);
        else
            Say(AReply, Nack);
        return true;
    }
    // A count byte of 1 means two sector codes: 1 + 2 + 1 checksum byte = 4 = N + 3.
    const int frameSize = quint8(FIn[0]) + 3;
    if (FIn.size() < frameSize)
        return false;
    // The whole frame leaves FIn before the checksum is tested, so that after a NACK none of its
    // bytes can be taken for the next command.
    const QByteArray frame = TakeFront(FIn, frameSize);
    FeState = esCommand;
    if (XorChecksum(frame.chopped(1)) == frame.back())
        EraseSectors(frame.mid(1, frameSize - 2), AReply);
    else
        Say(AReply, Nack);
    return true;
}

bool TStm8BootLoader::OwnCommand(quint8 AbCommand, TrReply& AReply)
{
    const bool touchesMemory =
        AbCommand == cmReadMemory || AbCommand == cmWriteMemory || AbCommand == cmEraseMemory;
    if (touchesMemory && FChip.readProtected) {
        Say(AReply, Nack);
        AReply.events << QStringLiteral("NACK command 0x%1: read-out protected")
                             .arg(AbCommand, 2, 16, QLatin1Char('0'));
        return true;
    }
    switch (AbCommand) {
    case cmGet: {
        // The protocol version, then the commands.
        const QByteArray body =
            FChip.answersAsStm32
                ? QByteArray::fromRawData("\x31\x00\x01\x02\x11\x21\x31\x44\x63\x73\x82\x92", 12)
                : QByteArray(1, char(FChip.version)) + QByteArray::fromRawData("\x00\x11\x21\x31\x43", 5);
        // Say has to come before last(), which needs a piece to exist. The count sent is one less
        // than the body's size: the version and five commands are 6 bytes, announced as 5.
        Say(AReply, Ack);
        AReply.pieces.last().bytes += char(body.size() - 1);
        AReply.pieces.last().bytes += body;
        Say(AReply, Ack);
        AReply.events << QStringLiteral("GET");
        return true;
    }
    case cmEraseMemory:
        Say(AReply, Ack);
        FeState = esErase;
        return true;
    default:
        return false;
    }
}

void TStm8BootLoader::Write(const QByteArray& AData, TrReply& AReply)
{
    char* memory = FMemory.At(FAddress, int(AData.size()));
    if (!memory) {
        Say(AReply, Nack);
        AReply.events << QStringLiteral("NACK write %1 %2").arg(Hex(FAddress)).arg(AData.size());
        return;
    }
    int busyMs = 0;
    const bool flash = FMemory.IsFlash(FAddress);
    if (flash) {
        // Each block the span touches is programmed once; one that holds data is erased first.
        const int offset = int(FAddress - FChip.flashStart);
        // The blocks must be examined before the copy below fills them. 128 bytes at offset 64
        // touch blocks 0 and 1, since (64 + 128 - 1) / 128 = 1: 6 ms if both are erased, 9 ms if
        // one holds data, 12 ms if both do.
        for (int block = offset / BlockSize; block <= (offset + int(AData.size()) - 1) / BlockSize; ++block) {
            const auto begin = FMemory.Flash().constBegin() + block * BlockSize;
            const bool erased = std::all_of(begin, begin + BlockSize, [](char AByte) { return AByte == 0; });
            busyMs += erased ? BlockWriteErasedMs : BlockWriteMs;
        }
    }
    std::copy(AData.begin(), AData.end(), memory);
    // One reply can gather the results of several commands, so a write to RAM must not clear the
    // mark an earlier flash write set.
    AReply.flashChanged = AReply.flashChanged || flash;
    Say(AReply, Ack, busyMs);
    AReply.events << QStringLiteral("WRITE %1 %2").arg(Hex(FAddress)).arg(AData.size());
}

void TStm8BootLoader::EraseSectors(const QByteArray& ACodes, TrReply& AReply)
{
    const int sectors = FChip.flashSize / SectorSize;
    // All codes are checked before the first sector is cleared, so one bad code refuses the whole
    // request. 32 KiB make 32 sectors, codes 0 to 31.
    if (std::any_of(ACodes.begin(), ACodes.end(),
                    [sectors](char ACode) { return quint8(ACode) >= sectors; })) {
        Say(AReply, Nack);
        AReply.events << QStringLiteral("NACK erase of a sector past %1").arg(sectors - 1);
        return;
    }
    // The cast matters where char is signed: a code above 127 would otherwise give a negative
    // offset.
    for (char code : ACodes)
        std::fill_n(FMemory.Flash().begin() + quint8(code) * SectorSize, SectorSize, '\0');
    AReply.flashChanged = true;
    // 1024 / 128 = 8 blocks of 3 ms make 24 ms a sector. A code listed twice is charged twice.
    Say(AReply, Ack, int(ACodes.size()) * (SectorSize / BlockSize) * BlockEraseMs);
    AReply.events << QStringLiteral("ERASE %1 sectors from %2").arg(ACodes.size()).arg(quint8(ACodes[0]));
}

void TStm8BootLoader::EraseAll(TrReply& AReply)
{
    FMemory.Flash().fill('\0');
    AReply.flashChanged = true;
    Say(AReply, Ack, FChip.flashSize / BlockSize * BlockEraseMs);
    AReply.events << QStringLiteral("ERASE all");
}

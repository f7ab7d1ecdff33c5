/*
 * Buffers incoming bytes and runs them through a state machine that takes one whole frame at a
 * time and collects the answers, events and run address in a reply. A command moves the state from
 * esCommand to the frame it needs, and each finished frame leads back there, except that Go ends
 * in esRunning. The address frame comes before the length or data frame, so FCommand and FAddress
 * carry the dialogue from one frame to the next.
 */
#include "SerialBootLoader.h"

#include "BootLoaderFrames.h"

#include <QtEndian>

namespace {

constexpr quint8 SyncByte = 0x7F;

} // namespace

TSerialBootLoader::TSerialBootLoader(const TBootMemory::TrLayout& ALayout, const QByteArray& AFlash,
                                     int AiAddressDigits)
    : FMemory(ALayout, AFlash)
    , FiAddressDigits(AiAddressDigits)
{}

// Repeats Step until it needs more bytes. An incomplete frame stays in FIn for the next call, so
// the input may arrive cut at any point.
TrBootLoaderReply TSerialBootLoader::Hear(const QByteArray& ABytes)
{
    TrBootLoaderReply reply;
    FIn += ABytes;
    while (Step(reply)) {
    }
    return reply;
}

// Say(Ack) followed by a byte with a pause of 20 gives two pieces, {0, 79} and {20, byte}; later
// bytes without a pause join the second.
void TSerialBootLoader::Say(TrBootLoaderReply& AReply, char AcByte, int AiPauseMs)
{
    if (AiPauseMs > 0 || AReply.pieces.isEmpty())
        AReply.pieces.append({AiPauseMs, QByteArray(1, AcByte)});
    else
        AReply.pieces.last().bytes += AcByte;
}

void TSerialBootLoader::Say(TrBootLoaderReply& AReply, const QByteArray& ABytes)
{
    if (AReply.pieces.isEmpty())
        AReply.pieces.append({0, ABytes});
    else
        AReply.pieces.last().bytes += ABytes;
}

QString TSerialBootLoader::Hex(quint32 AAddress) const
{
    return QStringLiteral("0x%1").arg(AAddress, FiAddressDigits, 16, QLatin1Char('0'));
}

void TSerialBootLoader::SharedCommand(quint8 AbCommand, TrBootLoaderReply& AReply)
{
    if (AbCommand == cmReadMemory || AbCommand == cmGo || AbCommand == cmWriteMemory) {
        Say(AReply, Ack);
        FCommand = AbCommand;
        FeState = esAddress;
        return;
    }
    Say(AReply, Nack);
    AReply.events << QStringLiteral("NACK command 0x%1").arg(AbCommand, 2, 16, QLatin1Char('0'));
}

// Returns true after consuming a frame, good or bad, so that Hear tries again, and false when the
// buffered bytes are too few.
bool TSerialBootLoader::Step(TrBootLoaderReply& AReply)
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
            Say(AReply, Ack);
            AReply.events << QStringLiteral("SYNC");
            FeState = esCommand;
        }
        return true;
    case esCommand: {
        if (FIn.size() < 2)
            return false;
        const QByteArray pair = TakeFront(FIn, 2);
        if (!IsComplementPair(pair))
            Say(AReply, Nack);
        else if (!OwnCommand(quint8(pair[0]), AReply))
            SharedCommand(quint8(pair[0]), AReply);
        return true;
    }
    case esAddress: {
        if (FIn.size() < 5)
            return false;
        const QByteArray frame = TakeFront(FIn, 5);
        // Set before Address runs, because Address may move on to another state. A refused address
        // or a bad checksum therefore leaves the dialogue ready for a new command.
        FeState = esCommand;
        if (XorChecksum(frame.left(4)) == frame[4])
            Address(qFromBigEndian<quint32>(frame.constData()), AReply);
        else
            Say(AReply, Nack);
        return true;
    }
    case esReadLength: {
        if (FIn.size() < 2)
            return false;
        const QByteArray pair = TakeFront(FIn, 2);
        FeState = esCommand;
        // The byte holds the length less one, so 0x00 asks for 1 byte and 0xFF for 256.
        if (IsComplementPair(pair))
            Read(quint8(pair[0]) + 1, AReply);
        else
            Say(AReply, Nack);
        return true;
    }
    case esWriteData:
        return StepWriteData(AReply);
    case esErase:
        return StepErase(AReply);
    }
    return false;
}

void TSerialBootLoader::Address(quint32 AAddress, TrBootLoaderReply& AReply)
{
    // Only the first byte is tested here, as the length is not known yet; the whole range is
    // checked once it is.
    if (!FMemory.At(AAddress, 1)) {
        Say(AReply, Nack);
        AReply.events << QStringLiteral("NACK address %1").arg(Hex(AAddress));
        return;
    }
    Say(AReply, Ack);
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
        AReply.events << QStringLiteral("GO %1").arg(Hex(AAddress));
        return;
    }
}

std::optional<QByteArray> TSerialBootLoader::TakeWriteData(bool& AbSound)
{
    if (FIn.isEmpty())
        return std::nullopt;
    // A count byte of 3 announces 4 data bytes, so the frame is 6 bytes long with its count and
    // checksum. Nothing is removed from FIn before all of them are there.
    const int length = quint8(FIn[0]) + 1;
    if (FIn.size() < length + 2)
        return std::nullopt;
    const QByteArray frame = TakeFront(FIn, length + 2);
    FeState = esCommand;
    AbSound = XorChecksum(frame.chopped(1)) == frame.back();
    return frame.mid(1, length);
}

void TSerialBootLoader::Read(int AiLength, TrBootLoaderReply& AReply)
{
    const char* memory = FMemory.At(FAddress, AiLength);
    if (!memory) {
        Say(AReply, Nack);
        return;
    }
    Say(AReply, Ack);
    Say(AReply, QByteArray(memory, AiLength));
    AReply.events << QStringLiteral("READ %1 %2").arg(Hex(FAddress)).arg(AiLength);
}

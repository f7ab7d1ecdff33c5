#include "Stm8BootClient.h"

#include <QString>
#include <initializer_list>

namespace {

constexpr char SyncByte = 0x7F;
constexpr char Ack = 0x79;
constexpr char Nack = 0x1F;

// The longest frame the boot loader may still be collecting when a byte went missing: a count byte,
// 256 data bytes and a checksum, when the lost byte was the count itself and a data byte took its
// place.
constexpr int LongestFrame = 258;
// How long the line must stay quiet before the boot loader has said all it will.
constexpr int QuietMs = 200;

QByteArray Bytes(std::initializer_list<char> ABytes)
{
    return QByteArray(ABytes.begin(), int(ABytes.size()));
}

QByteArray WithXor(QByteArray ABytes)
{
    char sum = 0;
    for (char byte : ABytes)
        sum ^= byte;
    return ABytes + sum;
}

QByteArray AddressFrame(quint32 AAddress)
{
    return WithXor(Bytes({char(AAddress >> 24), char(AAddress >> 16), char(AAddress >> 8), char(AAddress)}));
}

// A byte that is none of AFrames' (the frames of the command that went wrong), so a frame it
// completes can never check out; it is not the sync byte, and it never pairs with itself into a
// command.
char Filler(const QByteArray& AFrames)
{
    for (int value = 0xA5; value < 0x1A5; ++value) {
        const char candidate = char(value & 0xFF);
        if (candidate != SyncByte && !AFrames.contains(candidate))
            return candidate;
    }
    return char(0xA5);
}

} // namespace

TStm8BootClient::TStm8BootClient(IBootLink& ALink, int AiTimeoutMs, int AiTries, TSay ASay)
    : FLink(ALink)
    , FiTimeoutMs(AiTimeoutMs)
    , FiTries(AiTries)
    , FSay(std::move(ASay))
{}

bool TStm8BootClient::Send(const QByteArray& ABytes)
{
    if (!FbReplyMode) {
        FiSent += ABytes.size();
        return FLink.Write(ABytes);
    }
    // Each byte comes back before the next may go.
    for (char byte : ABytes) {
        ++FiSent;
        if (!FLink.Write(QByteArray(1, byte)))
            return false;
        const QByteArray echo = FLink.Read(1, FiTimeoutMs);
        FiReceived += echo.size();
        if (echo != QByteArray(1, byte))
            return false;
    }
    return true;
}

QByteArray TStm8BootClient::Receive(int AiCount, int AiTimeoutMs)
{
    if (!FbReplyMode) {
        const QByteArray bytes = FLink.Read(AiCount, AiTimeoutMs);
        FiReceived += bytes.size();
        return bytes;
    }
    QByteArray bytes;
    while (bytes.size() < AiCount) {
        const QByteArray byte = FLink.Read(1, AiTimeoutMs);
        FiReceived += byte.size();
        if (byte.isEmpty() || !FLink.Write(byte))
            break;
        ++FiSent;
        bytes += byte;
    }
    return bytes;
}

std::optional<char> TStm8BootClient::Answer(int AiTimeoutMs)
{
    const QByteArray byte = Receive(1, AiTimeoutMs);
    return byte.isEmpty() ? std::nullopt : std::optional<char>(byte[0]);
}

bool TStm8BootClient::Sync()
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        FiSent += 1;
        if (!FLink.Write(QByteArray(1, SyncByte)))
            return false;
        const QByteArray first = FLink.Read(1, FiTimeoutMs);
        FiReceived += first.size();
        if (first.isEmpty())
            continue;
        if (first[0] == SyncByte) {
            // The sync byte came back: the line echoes, as a single-wire line in reply mode does.
            FbReplyMode = true;
            FSay(QStringLiteral("The boot loader echoes every byte: it is on a single-wire line, in reply "
                                "mode; every byte it sends is echoed back"));
            const std::optional<char> ack = Answer(FiTimeoutMs);
            return ack == Ack || ack == Nack;
        }
        // A NACK: the boot loader was synchronised already and took the byte for a command.
        if (first[0] == Ack || first[0] == Nack)
            return true;
    }
    return false;
}

TStm8BootClient::TeAnswer TStm8BootClient::Exchange(quint8 AbCommand, const QList<QByteArray>& AFrames,
                                                    int AiLastWaitMs, int AiRead, QByteArray* AData)
{
    QList<QByteArray> frames{Bytes({char(AbCommand), char(~AbCommand)})};
    frames += AFrames;
    for (int i = 0; i < frames.size(); ++i) {
        if (!Send(frames[i]))
            return anSilent;
        const int waitMs = i == frames.size() - 1 ? std::max(AiLastWaitMs, FiTimeoutMs) : FiTimeoutMs;
        const std::optional<char> answer = Answer(waitMs);
        if (answer == Nack)
            return i == 0 ? anNackCommand : anNackFrame;
        if (answer != Ack)
            return anSilent;
    }
    if (AiRead > 0) {
        *AData = Receive(AiRead, FiTimeoutMs);
        if (AData->size() < AiRead)
            return anSilent;
    }
    return anAck;
}

TStm8BootClient::TeOutcome TStm8BootClient::Transact(const char* AsWhat, quint8 AbCommand,
                                                     const QList<QByteArray>& AFrames, int AiLastWaitMs,
                                                     int AiRead, QByteArray* AData)
{
    TeAnswer answer = anSilent;
    for (int attempt = 1; attempt <= FiTries; ++attempt) {
        answer = Exchange(AbCommand, AFrames, AiLastWaitMs, AiRead, AData);
        if (answer == anAck)
            return boDone;
        const QString again =
            attempt == FiTries
                ? QString()
                : QStringLiteral(", sending it again (try %1 of %2)").arg(attempt + 1).arg(FiTries);
        if (answer == anNackCommand || answer == anNackFrame)
            FSay(QStringLiteral("%1: the boot loader refused the %2 (NACK)%3")
                     .arg(QLatin1String(AsWhat),
                          answer == anNackCommand ? QStringLiteral("command") : QStringLiteral("frame"),
                          again));
        else
            FSay(QStringLiteral(
                     "%1: a byte was lost (no complete answer within %2 ms); bringing the boot loader "
                     "back in step")
                     .arg(QLatin1String(AsWhat))
                     .arg(FiTimeoutMs));
        // A refusal may also be an answer left over from a dialogue out of step: every try starts in step.
        const TeOutcome recovered = Recover(AFrames.join());
        if (recovered == boNoResponse || (recovered == boRestarted && attempt == FiTries))
            return recovered;
        if (recovered == boRestarted)
            FSay(QStringLiteral("%1: the module restarted and answers its boot loader's sync again%2")
                     .arg(QLatin1String(AsWhat), again));
        else if (answer == anSilent && !again.isEmpty())
            FSay(QStringLiteral("%1: back in step%2").arg(QLatin1String(AsWhat), again));
    }
    return answer == anNackCommand ? boRefused : answer == anNackFrame ? boFrameNack : boNoResponse;
}

TStm8BootClient::TeOutcome TStm8BootClient::Recover(const QByteArray& AFrames)
{
    // Reply mode keeps both sides in lock step; a byte lost there leaves no way back into step.
    if (FbReplyMode)
        return boNoResponse;
    const char filler = Filler(AFrames);
    FiReceived += FLink.Drain(QuietMs).size();
    // Enough fillers to finish any frame; those that follow pair up into refused commands.
    FiSent += LongestFrame + 2;
    FLink.Write(QByteArray(LongestFrame + 2, filler));
    const QByteArray answers = FLink.Drain(QuietMs);
    FiReceived += answers.size();
    if (answers.isEmpty()) {
        // Deaf to everything but the sync byte: the chip started again, or is gone.
        FiSent += 1;
        FLink.Write(QByteArray(1, SyncByte));
        const QByteArray ack = FLink.Read(1, FiTimeoutMs);
        FiReceived += ack.size();
        return ack == QByteArray(1, Ack) ? boRestarted : boNoResponse;
    }
    // Now it waits for a command, perhaps with one filler taken as its first byte: at most two
    // more fillers make it refuse, and then it waits for a command with nothing taken.
    for (int i = 0; i < 2; ++i) {
        FiSent += 1;
        FLink.Write(QByteArray(1, filler));
        const QByteArray answer = FLink.Drain(QuietMs);
        FiReceived += answer.size();
        if (answer.endsWith(Nack))
            return boDone;
    }
    return boNoResponse;
}

TStm8BootClient::TeOutcome TStm8BootClient::Get(TrBootInfo* AInfo)
{
    for (int attempt = 1; attempt <= FiTries; ++attempt) {
        if (!Send(Bytes({0x00, char(0xFF)})))
            return boNoResponse;
        const std::optional<char> ack = Answer(FiTimeoutMs);
        if (ack == Nack)
            return boRefused;
        const QByteArray count = ack == Ack ? Receive(1, FiTimeoutMs) : QByteArray();
        const QByteArray body = count.isEmpty() ? QByteArray() : Receive(quint8(count[0]) + 1, FiTimeoutMs);
        if (!count.isEmpty() && body.size() == quint8(count[0]) + 1 && Answer(FiTimeoutMs) == Ack) {
            *AInfo = {quint8(body[0]), body.mid(1)};
            return boDone;
        }
        const TeOutcome recovered = Recover(QByteArray());
        if (recovered != boDone)
            return recovered;
    }
    return boNoResponse;
}

TStm8BootClient::TeOutcome TStm8BootClient::Read(quint32 AAddress, int AiLength, QByteArray* AData)
{
    const char count = char(AiLength - 1);
    return Transact("Read Memory", 0x11, {AddressFrame(AAddress), Bytes({count, char(~count)})}, 0, AiLength,
                    AData);
}

TStm8BootClient::TeOutcome TStm8BootClient::EraseSectors(const QList<quint8>& ASectors, int AiBusyMs)
{
    QByteArray frame(1, char(ASectors.size() - 1));
    for (quint8 sector : ASectors)
        frame += char(sector);
    return Transact("Erase Memory", 0x43, {WithXor(frame)}, AiBusyMs);
}

TStm8BootClient::TeOutcome TStm8BootClient::Write(quint32 AAddress, const QByteArray& AData)
{
    return Transact("Write Memory", 0x31, {AddressFrame(AAddress), WithXor(char(AData.size() - 1) + AData)});
}

TStm8BootClient::TeOutcome TStm8BootClient::Go(quint32 AAddress)
{
    return Transact("Go", 0x21, {AddressFrame(AAddress)});
}

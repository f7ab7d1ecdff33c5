#pragma once

#include "BootLink.h"

#include <QByteArray>
#include <QList>
#include <functional>
#include <optional>

// The host side of the STM8 UART boot loader (user manual UM0560) over a byte line: the 0x7F sync,
// Get, Read Memory, Erase Memory (sectors), Write Memory (up to 128 bytes) and Go, each byte of a
// frame acknowledged with ACK 0x79 or refused with NACK 0x1F. In reply mode, the single-wire line's,
// the boot loader echoes every byte it receives and the host echoes every byte it receives; the
// sync tells which mode the boot loader is in.
//
// A command whose frame is refused, or whose answer does not come (a byte lost either way), is sent
// again, up to a bounded number of tries; before that the boot loader is brought back in step: the
// host sends filler bytes until the boot loader, whatever frame it was still collecting, has
// answered with NACK and waits for a command. A boot loader that stays silent to them is asked for
// the sync again: when it answers, the chip restarted.
class TStm8BootClient
{
public:
    enum TeOutcome
    {
        boDone,
        boRefused,    // the boot loader refused the command itself (NACK on the command byte)
        boFrameNack,  // it refused a frame of the command on every try
        boRestarted,  // the chip restarted: it answered a new sync
        boNoResponse, // the boot loader does not answer at all
    };

    struct TrBootInfo
    {
        quint8 version;
        QByteArray commands;
    };

    using TSay = std::function<void(const QString&)>;

    // AiTimeoutMs: how long an answer may take; AiTries: how often a command is sent at most.
    TStm8BootClient(IBootLink& ALink, int AiTimeoutMs, int AiTries, TSay ASay);

    // Synchronises; false when the boot loader gives no answer.
    bool Sync();
    bool ReplyMode() const { return FbReplyMode; }
    TeOutcome Get(TrBootInfo* AInfo);
    TeOutcome Read(quint32 AAddress, int AiLength, QByteArray* AData);
    // Erases the 1 KiB sectors of these numbers; AiBusyMs is how long the chip may take.
    TeOutcome EraseSectors(const QList<quint8>& ASectors, int AiBusyMs);
    TeOutcome Write(quint32 AAddress, const QByteArray& AData);
    TeOutcome Go(quint32 AAddress);
    // Bytes put on the line and taken from it so far.
    qint64 BytesSent() const { return FiSent; }
    qint64 BytesReceived() const { return FiReceived; }

private:
    enum TeAnswer
    {
        anAck,
        anNackCommand,
        anNackFrame,
        anSilent,
    };

    // One try: the command byte and its complement, then each frame, each answered; then AiRead
    // bytes of data (into *AData) when AiRead > 0.
    TeAnswer Exchange(quint8 AbCommand, const QList<QByteArray>& AFrames, int AiLastWaitMs, int AiRead,
                      QByteArray* AData);
    TeOutcome Transact(const char* AsWhat, quint8 AbCommand, const QList<QByteArray>& AFrames,
                       int AiLastWaitMs = 0, int AiRead = 0, QByteArray* AData = nullptr);
    // Brings the boot loader back to waiting for a command after a command with the frames AFrames
    // (one after the other) went wrong.
    TeOutcome Recover(const QByteArray& AFrames);
    bool Send(const QByteArray& ABytes);
    QByteArray Receive(int AiCount, int AiTimeoutMs);
    std::optional<char> Answer(int AiTimeoutMs);

    IBootLink& FLink;
    const int FiTimeoutMs;
    const int FiTries;
    TSay FSay;
    bool FbReplyMode = false;
    qint64 FiSent = 0;
    qint64 FiReceived = 0;
};

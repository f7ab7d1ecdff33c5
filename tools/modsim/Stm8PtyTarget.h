#pragma once

#include "PacedPtyTarget.h"
#include "Stm8BootLoader.h"

#include <deque>
#include <optional>

// An STM8 held in its boot loader, on a paced pseudo-terminal. The line can misbehave: a byte lost
// on its way to the chip or back, a chip that restarts after so many bytes (what it was still
// sending is lost; it waits for the sync byte again, its flash as it was), one that falls silent for
// good after so many bytes, and reply mode, the single-wire line's: the chip echoes every byte it
// receives and sends its next byte only once the host has echoed the last one.
class TStm8PtyTarget : public TPacedPtyTarget
{
    Q_OBJECT
public:
    struct TConfig
    {
        TrLine line;
        TrStm8Chip chip;
        bool replyMode = false;
        qint64 dropByteIn = 0;  // the byte of this number (from 1) to the chip is lost; 0: none
        qint64 dropByteOut = 0; // the byte of this number from the chip is lost; 0: none
        qint64 resetAfter = 0;  // the chip restarts after receiving this many bytes; 0: never
        qint64 muteAfter = 0;   // the chip hears and says nothing after this many bytes; 0: never
    };

    explicit TStm8PtyTarget(const TConfig& AConfig, QObject* AParent = nullptr);

protected:
    void Receive(const QByteArray& AArrived, qint64 ANowUs) override;
    void Send(const QList<TReplyPiece>& APieces, qint64 ANowUs) override;
    QByteArray Deliver(const QByteArray& ABytes) override;

private:
    void ReceiveByte(char AcByte, qint64 ANowUs);
    void ReleaseReplyByte(qint64 ANowUs);

    TConfig FConfig;
    // Reply mode: the chip's bytes not yet sent, each with the pause before it, and the byte whose
    // echo it waits for.
    std::deque<TReplyPiece> FHeldBack;
    std::optional<char> FAwaitedEcho;
    qint64 FiReceived = 0;
    qint64 FiSent = 0;
};

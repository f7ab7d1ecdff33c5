#pragma once

#include "LinePacer.h"
#include "PtyLine.h"
#include "Stm8BootLoader.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <deque>
#include <memory>

class QSocketNotifier;

// An STM8 held in its boot loader, on a pseudo-terminal. Bytes cross the line at its baud rate in
// both directions, 11 bits a byte as at 8E1 (a pseudo-terminal carries no parity, so only the time
// is played); the flash lives in a file rewritten after every change. The line can misbehave: a
// byte lost on its way to the chip or back, a chip that restarts after so many bytes (what it was
// still sending is lost; it waits for the sync byte again, its flash as it was), one that falls
// silent for good after so many bytes, and reply mode, the single-wire line's: the chip echoes
// every byte it receives and sends its next byte only once the host has echoed the last one.
class TStm8PtyTarget : public QObject
{
    Q_OBJECT
public:
    static constexpr int BitsPerByte = 11;

    struct TConfig
    {
        QString linkPath;
        QString flashPath;
        int baud = 115200;
        TrStm8Chip chip;
        bool replyMode = false;
        qint64 dropByteIn = 0;  // the byte of this number (from 1) to the chip is lost; 0: none
        qint64 dropByteOut = 0; // the byte of this number from the chip is lost; 0: none
        qint64 resetAfter = 0;  // the chip restarts after receiving this many bytes; 0: never
        qint64 muteAfter = 0;   // the chip hears and says nothing after this many bytes; 0: never
    };

    explicit TStm8PtyTarget(const TConfig& AConfig, QObject* AParent = nullptr);
    ~TStm8PtyTarget() override;

    bool Start(QString* AError);
    QString SlavePath() const { return FLine.SlavePath(); }
    qint64 BytesIn() const { return FiBytesIn; }
    qint64 BytesOut() const { return FiBytesOut; }

signals:
    void Event(const QString& AsLine);
    void Running(quint32 AAddress);

private:
    void ReadMaster();
    void Tick();
    void Receive(char AcByte, qint64 ANowUs);
    void Answer(const TStm8BootLoader::TrReply& AReply, qint64 ANowUs);
    void ReleaseReplyByte(qint64 ANowUs);
    void Schedule();
    qint64 NowUs() const { return FClock.nsecsElapsed() / 1000; }

    TConfig FConfig;
    TPtyLine FLine;
    std::unique_ptr<TStm8BootLoader> FLoader;
    TLinePacer FToChip;
    TLinePacer FFromChip;
    // Reply mode: the chip's bytes not yet sent, each with the pause before it, and the byte whose
    // echo it waits for.
    std::deque<TReplyPiece> FHeldBack;
    std::optional<char> FAwaitedEcho;
    QByteArray FUnwritten;
    QElapsedTimer FClock;
    QTimer FTimer;
    QSocketNotifier* FReadNotifier = nullptr;
    qint64 FiReceived = 0;
    qint64 FiSent = 0;
    qint64 FiBytesIn = 0;
    qint64 FiBytesOut = 0;
};

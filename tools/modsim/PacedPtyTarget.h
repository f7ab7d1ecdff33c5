#pragma once

#include "BootLoaderCore.h"
#include "LinePacer.h"
#include "PtyLine.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

class QSocketNotifier;

// A chip held in its boot loader, on a pseudo-terminal. Bytes cross the line at its baud rate in
// both directions, 11 bits a byte as at 8E1 (a pseudo-terminal carries no parity, so only the time
// is played), and the flash lives in a file that is rewritten after every change. Which boot loader
// the chip runs is the factory's choice; a subclass may make the line misbehave.
class TPacedPtyTarget : public QObject
{
    Q_OBJECT
public:
    static constexpr int BitsPerByte = 11;

    struct TrLine
    {
        QString linkPath; // a symbolic link to the line, made here and removed again; empty: none
        QString flashPath;
        int baud = 115200;
    };
    struct TrFlash
    {
        int size = 0;
        char erasedByte = 0x00; // what a missing flash file holds
    };
    // Makes the boot loader, on a chip whose flash holds AFlash.
    using TLoaderFactory = std::function<std::unique_ptr<TBootLoaderCore>(const QByteArray& AFlash)>;

    TPacedPtyTarget(const TrLine& ALine, const TrFlash& AFlash, TLoaderFactory AMakeLoader,
                    QObject* AParent = nullptr);
    ~TPacedPtyTarget() override;

    // Loads the flash and opens the line; false with *AError set on failure.
    bool Start(QString* AError);
    QString SlavePath() const { return FLine.SlavePath(); }
    // Bytes that have crossed the line so far, to the chip and from it.
    qint64 BytesIn() const { return FiBytesIn; }
    qint64 BytesOut() const { return FiBytesOut; }

signals:
    // One line per command the boot loader finished, and per problem.
    void Event(const QString& AsLine);
    // A Go was accepted: the application runs from AAddress.
    void Running(quint32 AAddress);

protected:
    // The bytes that reached the chip; by default its boot loader hears them all at once.
    virtual void Receive(const QByteArray& AArrived, qint64 ANowUs);
    // Puts what the boot loader answered on the line; a subclass may hold bytes back.
    virtual void Send(const QList<TReplyPiece>& APieces, qint64 ANowUs) { Transmit(APieces, ANowUs); }
    // The bytes the chip put on the line by now, as they reach the host; by default all of them.
    virtual QByteArray Deliver(const QByteArray& ABytes) { return ABytes; }

    // Reports, keeps the flash and sends what the boot loader answered.
    void Answer(const TrBootLoaderReply& AReply, qint64 ANowUs);
    void Transmit(const QList<TReplyPiece>& APieces, qint64 ANowUs) { FFromChip.Add(ANowUs, APieces); }
    // Forgets what the chip was still sending.
    void DropOutgoing() { FFromChip = TLinePacer(FConfig.baud, BitsPerByte); }
    // The chip starts again in its boot loader with what its flash holds now.
    void RestartLoader() { FLoader = FMakeLoader(FLoader->Flash()); }
    TBootLoaderCore& Loader() { return *FLoader; }

private:
    void ReadMaster();
    void Tick();
    void Schedule();
    qint64 NowUs() const { return FClock.nsecsElapsed() / 1000; }

    TrLine FConfig;
    TrFlash FFlash;
    TLoaderFactory FMakeLoader;
    TPtyLine FLine;
    std::unique_ptr<TBootLoaderCore> FLoader;
    TLinePacer FToChip;
    TLinePacer FFromChip;
    QByteArray FUnwritten;
    QElapsedTimer FClock;
    QTimer FTimer;
    QSocketNotifier* FReadNotifier = nullptr;
    qint64 FiBytesIn = 0;
    qint64 FiBytesOut = 0;
};

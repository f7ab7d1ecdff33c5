#pragma once

#include "LinePacer.h"
#include "PtyLine.h"
#include "Stm32BootLoader.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>

class QSocketNotifier;

// A chip held in its boot loader, on a pseudo-terminal. Bytes cross the line at its baud rate in
// both directions, 11 bits a byte as at 8E1 (a pseudo-terminal carries no parity, so only the time
// is played), and the flash lives in a file that is rewritten after every change.
class TStm32PtyTarget : public QObject
{
    Q_OBJECT
public:
    static constexpr int BitsPerByte = 11;

    struct TConfig
    {
        QString linkPath; // a symbolic link to the line, made here and removed again; empty: none
        QString flashPath;
        int baud = 115200;
        TrStm32Chip chip;
    };

    explicit TStm32PtyTarget(const TConfig& AConfig, QObject* AParent = nullptr);
    ~TStm32PtyTarget() override;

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

private:
    void ReadMaster();
    void Tick();
    void Schedule();
    qint64 NowUs() const { return FClock.nsecsElapsed() / 1000; }

    TConfig FConfig;
    TPtyLine FLine;
    std::unique_ptr<TStm32BootLoader> FLoader;
    TLinePacer FToChip;
    TLinePacer FFromChip;
    QByteArray FUnwritten;
    QElapsedTimer FClock;
    QTimer FTimer;
    QSocketNotifier* FReadNotifier = nullptr;
    qint64 FiBytesIn = 0;
    qint64 FiBytesOut = 0;
};

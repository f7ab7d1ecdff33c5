#pragma once

#include "uCommNames.h"
#include "uRichEditCtrl.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QSerialPort;
class QTimer;

// The program's serial port: fixed line settings, open and close with their log lines, logged sends
// and logged received chunks handed to one listener. A chunk is a burst of bytes that ends at a gap
// longer than the read interval or at MaxChunkSize bytes. Lives on the main thread.
class TCommCtrl : public QObject
{
    Q_OBJECT
public:
    using TRcvDataEvent = std::function<void(TCommCtrl* ASender, const QByteArray& AData)>;

    static constexpr int MaxChunkSize = 1024;

    explicit TCommCtrl(QObject* AOwner = nullptr);
    ~TCommCtrl() override;

    // Opens with the current settings and the read interval that suits the baud rate; an open port
    // is reopened.
    bool Open();
    // Always true; also on a closed port, which only logs the closing line again.
    bool Close();
    // Queues the bytes for writing; false (and a warning) when the port is closed or ACount is 0.
    bool SendPbuf(const char* AData, quint16 ACount);
    bool SendStr(const QByteArray& AsStr);

    // Replaces the port's log controller with a new one on ARichEdit, which owns it.
    TRichEditCtrl* CreatLogCtrl(TLogSink* ARichEdit);
    TRichEditCtrl* LogCtrl() const { return FLogCtrl; }
    void SetOnMyRcvData(TRcvDataEvent AEvent) { FOnMyRcvData = std::move(AEvent); }

    // True after a successful open until Close or a failed open. Losing the device while open
    // leaves it true; the port is released then, so sends fail until it is opened again.
    bool OpenStatus() const { return FbOpenStatus; }

    // A name such as ttyUSB0 or COM3, or a full device path; used as the user gave it in the log.
    QString ComName() const { return FsComName; }
    void SetComName(const QString& AsName) { FsComName = AsName; }
    quint32 BaudRate() const { return FiBaudRate; }
    void SetBaudRate(quint32 AiBaud);
    TParity Parity() const { return FParity; }
    void SetParity(TParity AValue);
    TByteSize ByteSize() const { return FByteSize; }
    void SetByteSize(TByteSize AValue);
    TStopBits StopBits() const { return FStopBits; }
    void SetStopBits(TStopBits AValue);
    // CTS gates what we send; the driver's hardware handshake is the closest the platform offers.
    bool OutxCtsFlow() const { return FbOutxCtsFlow; }
    void SetOutxCtsFlow(bool AValue);
    bool RtsEnabled() const { return FbRtsEnabled; }
    void SetRtsEnabled(bool AValue);
    quint32 ReadIntervalTimeout() const { return FiReadIntervalTimeout; }
    void SetReadIntervalTimeout(quint32 AiMs);
    // From the next open, a gap this long ends a received chunk instead of the baud rate's read
    // interval; -1 goes back to the baud rate's. For a caller that puts replies together itself.
    void SetChunkGapMs(int AiMs) { FiChunkGapMs = AiMs; }

signals:
    // The device went away while open (unplugged, or its other end closed); the port is released.
    void Lost();

protected:
    // Logs a received chunk and hands it to the listener.
    virtual void DoRcvData(const QByteArray& AChunk);

private:
    void ApplyLineSettings();
    void ReadArrived();
    void DeliverPending();
    void PortLost();
    void LogData(const QByteArray& AData, bool AbSent);

    QSerialPort* FPort;
    QTimer* FGapTimer;
    QByteArray FPending;
    bool FbOpenStatus = false;
    quint64 FiOpenCount = 0;
    QPointer<TRichEditCtrl> FLogCtrl;
    TRcvDataEvent FOnMyRcvData;

    QString FsComName = QStringLiteral("COM1");
    quint32 FiBaudRate = 9600;
    TParity FParity = Parity_None;
    TByteSize FByteSize = ByteSize_8;
    TStopBits FStopBits = StopBits_1;
    bool FbOutxCtsFlow = false;
    bool FbRtsEnabled = false;
    quint32 FiReadIntervalTimeout = 20;
    int FiChunkGapMs = -1;
};

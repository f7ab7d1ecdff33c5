#include "uCommCtrl.h"

#include "uRichEditCtrl.h"
#include "uTransportRes.h"

#include <QSerialPort>
#include <QTimer>

namespace {

// The longest a close waits for bytes still queued to leave.
constexpr int CloseFlushMs = 500;

QSerialPort::Parity ToQtParity(TParity AValue)
{
    switch (AValue) {
    case Parity_Odd:
        return QSerialPort::OddParity;
    case Parity_Even:
        return QSerialPort::EvenParity;
    case Parity_Mark:
        return QSerialPort::MarkParity;
    case Parity_Space:
        return QSerialPort::SpaceParity;
    case Parity_None:
        break;
    }
    return QSerialPort::NoParity;
}

QSerialPort::DataBits ToQtDataBits(TByteSize AValue)
{
    return static_cast<QSerialPort::DataBits>(QSerialPort::Data5 + AValue);
}

QSerialPort::StopBits ToQtStopBits(TStopBits AValue)
{
    switch (AValue) {
    case StopBits_1_5:
        return QSerialPort::OneAndHalfStop;
    case StopBits_2:
        return QSerialPort::TwoStop;
    case StopBits_1:
        break;
    }
    return QSerialPort::OneStop;
}

} // namespace

TCommCtrl::TCommCtrl(QObject* AOwner)
    : QObject(AOwner)
    , FPort(new QSerialPort(this))
    , FGapTimer(new QTimer(this))
{
    FGapTimer->setSingleShot(true);
    FGapTimer->setTimerType(Qt::PreciseTimer);
    FGapTimer->setInterval(static_cast<int>(FiReadIntervalTimeout));
    connect(FGapTimer, &QTimer::timeout, this, &TCommCtrl::DeliverPending);
    connect(FPort, &QSerialPort::readyRead, this, &TCommCtrl::ReadArrived);
    connect(FPort, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError AError) {
        // A vanished device shows as a resource error, a hung-up line as a read error whose
        // notifier keeps firing. Closing from inside the port's own notification is not safe, so
        // it happens right after, unless a reopen in between brought a new descriptor.
        if (AError == QSerialPort::ResourceError || AError == QSerialPort::ReadError)
            QMetaObject::invokeMethod(
                this,
                [this, openCount = FiOpenCount] {
                    if (openCount == FiOpenCount)
                        PortLost();
                },
                Qt::QueuedConnection);
    });
}

TCommCtrl::~TCommCtrl() = default;

void TCommCtrl::SetBaudRate(quint32 AiBaud)
{
    FiBaudRate = AiBaud;
    FPort->setBaudRate(static_cast<qint32>(AiBaud));
}

void TCommCtrl::SetParity(TParity AValue)
{
    FParity = AValue;
    FPort->setParity(ToQtParity(AValue));
}

void TCommCtrl::SetByteSize(TByteSize AValue)
{
    FByteSize = AValue;
    FPort->setDataBits(ToQtDataBits(AValue));
}

void TCommCtrl::SetStopBits(TStopBits AValue)
{
    FStopBits = AValue;
    FPort->setStopBits(ToQtStopBits(AValue));
}

void TCommCtrl::SetOutxCtsFlow(bool AValue)
{
    FbOutxCtsFlow = AValue;
    FPort->setFlowControl(AValue ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl);
}

void TCommCtrl::SetRtsEnabled(bool AValue)
{
    FbRtsEnabled = AValue;
    // Under the hardware handshake the driver owns the RTS line.
    if (FPort->isOpen() && !FbOutxCtsFlow)
        FPort->setRequestToSend(AValue);
}

void TCommCtrl::SetReadIntervalTimeout(quint32 AiMs)
{
    FiReadIntervalTimeout = AiMs;
    FGapTimer->setInterval(static_cast<int>(AiMs));
}

void TCommCtrl::ApplyLineSettings()
{
    SetBaudRate(FiBaudRate);
    SetParity(FParity);
    SetByteSize(FByteSize);
    SetStopBits(FStopBits);
    SetOutxCtsFlow(FbOutxCtsFlow);
}

bool TCommCtrl::Open()
{
    if (FPort->isOpen())
        FPort->close();
    FGapTimer->stop();
    FPending.clear();
    SetReadIntervalTimeout(FiChunkGapMs >= 0 ? quint32(FiChunkGapMs) : GetReadIntervalTimeout(FiBaudRate));

    ++FiOpenCount;
    FPort->setPortName(FsComName);
    ApplyLineSettings();
    FbOpenStatus = FPort->open(QIODevice::ReadWrite);
    if (FbOpenStatus) {
        FPort->clear(QSerialPort::AllDirections);
        // Lines a pseudo-terminal lacks fail here; that is no reason to refuse the port.
        FPort->setDataTerminalReady(false);
        SetRtsEnabled(FbRtsEnabled);
    }

    if (FLogCtrl) {
        FLogCtrl->SetWhois(FbOpenStatus ? FsComName : QString());
        if (!FbOpenStatus) {
            FLogCtrl->AddWarn(GetResString(resPortOpenFailure).arg(FsComName));
            return false;
        }
        FLogCtrl->AddOk(GetResString(resPortOpened)
                            .arg(FsComName, QString::number(FiBaudRate), ParityToStr(FParity),
                                 ByteSizeToStr(FByteSize), StopBitsToStr(FStopBits),
                                 QString::number(FiReadIntervalTimeout)));
    }
    return FbOpenStatus;
}

bool TCommCtrl::Close()
{
    // Text sent just before (a module taken out of config mode as a program ends) still leaves.
    if (FPort->isOpen() && FPort->bytesToWrite() > 0)
        FPort->waitForBytesWritten(CloseFlushMs);
    FPort->close();
    FGapTimer->stop();
    FPending.clear();
    FbOpenStatus = false;
    if (FLogCtrl) {
        FLogCtrl->AddOk(GetResString(resPortClosedLine).arg(FsComName));
        FLogCtrl->SetWhois(QString());
    }
    return true;
}

void TCommCtrl::PortLost()
{
    if (!FPort->isOpen())
        return;
    // Release the dead descriptor at once: nothing keeps polling it, and the same device can be
    // opened again once it is back. OpenStatus stays as the user left it.
    FPort->close();
    FGapTimer->stop();
    FPending.clear();
    if (FLogCtrl)
        FLogCtrl->AddWarn(GetResString(resPortLostLine).arg(FsComName));
    emit Lost();
}

bool TCommCtrl::SendPbuf(const char* AData, quint16 ACount)
{
    const bool accepted = FPort->isOpen() && ACount > 0 && FPort->write(AData, ACount) == ACount;
    if (!FLogCtrl)
        return accepted;
    if (!accepted) {
        FLogCtrl->AddWarn(GetResString(resSendFailure));
        return false;
    }
    LogData(QByteArray(AData, ACount), true);
    return true;
}

bool TCommCtrl::SendStr(const QByteArray& AsStr)
{
    // One send carries at most a 16-bit count; a longer text is refused rather than cut short.
    if (AsStr.size() > 0xFFFF) {
        if (FLogCtrl)
            FLogCtrl->AddWarn(GetResString(resSendFailure));
        return false;
    }
    return SendPbuf(AsStr.constData(), static_cast<quint16>(AsStr.size()));
}

TRichEditCtrl* TCommCtrl::CreatLogCtrl(TLogSink* ARichEdit)
{
    delete FLogCtrl.data();
    FLogCtrl = new TRichEditCtrl(ARichEdit, QString());
    FLogCtrl->SetHeadFilter({htLineType, htWhois, htTime});
    FLogCtrl->SetMsgFontSize(12);
    FLogCtrl->SetDataHexAscType(haAsc);
    return FLogCtrl;
}

void TCommCtrl::ReadArrived()
{
    FPending += FPort->readAll();
    while (FPending.size() >= MaxChunkSize) {
        const QByteArray chunk = FPending.left(MaxChunkSize);
        FPending.remove(0, MaxChunkSize);
        DoRcvData(chunk);
    }
    // The gap counts from the last byte that arrived.
    if (FPending.isEmpty())
        FGapTimer->stop();
    else
        FGapTimer->start();
}

void TCommCtrl::DeliverPending()
{
    // Taken out first, so that nothing the listener does can deliver these bytes twice.
    const QByteArray chunk = std::exchange(FPending, QByteArray());
    DoRcvData(chunk);
}

void TCommCtrl::DoRcvData(const QByteArray& AChunk)
{
    if (AChunk.isEmpty())
        return;
    if (FLogCtrl)
        LogData(AChunk, false);
    if (FOnMyRcvData)
        FOnMyRcvData(this, AChunk);
}

void TCommCtrl::LogData(const QByteArray& AData, bool AbSent)
{
    const THexAscType type = FLogCtrl->DataHexAscType();
    const auto add = [&](const QString& AsText, THexAscType AHat) {
        if (AbSent)
            FLogCtrl->AddTx(AsText, AHat);
        else
            FLogCtrl->AddRxOk(AsText, AHat);
    };
    if (type == haHex || type == haUnknow)
        add(BytesToHexText(AData), haHex);
    if (type == haAsc || type == haUnknow)
        add(BytesToAscText(AData), haAsc);
}

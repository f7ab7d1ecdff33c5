/*
 * Moves bytes between the loader and a boot loader through a QSerialPort, blocking in its own
 * waits. The constructor only stores the settings, so Open has to succeed before Write, Read or
 * Drain can pass anything.
 */
#include "SerialBootLink.h"

#include <QDeadlineTimer>

TSerialBootLink::TSerialBootLink(const QString& AsPath, int AiBaud, char AcParity, int AiStopBits)
    : FPort(AsPath)
    , FiBaud(AiBaud)
    , FcParity(AcParity)
    , FiStopBits(AiStopBits)
{}

bool TSerialBootLink::Open(QString* AError)
{
    const QSerialPort::Parity parity = FcParity == 'e'   ? QSerialPort::EvenParity
                                       : FcParity == 'o' ? QSerialPort::OddParity
                                                         : QSerialPort::NoParity;
    if (!FPort.open(QIODevice::ReadWrite) || !FPort.setBaudRate(FiBaud) ||
        !FPort.setDataBits(QSerialPort::Data8) || !FPort.setParity(parity) ||
        !FPort.setStopBits(FiStopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) ||
        !FPort.setFlowControl(QSerialPort::NoFlowControl)) {
        *AError = FPort.errorString();
        return false;
    }
    // Drops what the port had buffered before, so the first Read does not take old bytes for an
    // answer.
    FPort.clear();
    return true;
}

bool TSerialBootLink::Write(const QByteArray& ABytes)
{
    if (FPort.write(ABytes) != ABytes.size())
        return false;
    while (FPort.bytesToWrite() > 0) {
        // The 1000 ms limit each wait for progress, not the whole write.
        if (!FPort.waitForBytesWritten(1000))
            return false;
    }
    return true;
}

QByteArray TSerialBootLink::Read(int AiCount, int AiTimeoutMs)
{
    const QDeadlineTimer deadline(AiTimeoutMs);
    QByteArray bytes;
    while (bytes.size() < AiCount) {
        // Bytes already buffered are taken without waiting. The deadline covers the whole read, so
        // a time-out returns fewer than AiCount bytes.
        if (FPort.bytesAvailable() == 0 && !FPort.waitForReadyRead(int(deadline.remainingTime())))
            break;
        bytes += FPort.read(AiCount - bytes.size());
    }
    return bytes;
}

QByteArray TSerialBootLink::Drain(int AiQuietMs)
{
    QByteArray bytes = FPort.readAll();
    // Each arrival starts the quiet time afresh.
    while (FPort.waitForReadyRead(AiQuietMs))
        bytes += FPort.readAll();
    return bytes;
}

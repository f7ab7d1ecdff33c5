#pragma once

#include "BootLink.h"

#include <QSerialPort>
#include <QString>

// A serial port as the line to a boot loader, used without an event loop, so it serves from any
// thread: 8 data bits, the given parity ('n', 'e' or 'o') and stop bits.
class TSerialBootLink : public IBootLink
{
public:
    TSerialBootLink(const QString& AsPath, int AiBaud, char AcParity, int AiStopBits);

    // False with *AError set when the port cannot be opened and set up.
    bool Open(QString* AError);
    bool Write(const QByteArray& ABytes) override;
    QByteArray Read(int AiCount, int AiTimeoutMs) override;
    QByteArray Drain(int AiQuietMs) override;

private:
    QSerialPort FPort;
    int FiBaud;
    char FcParity;
    int FiStopBits;
};

#pragma once

#include "uTrxParams.h"

#include <QString>

// The texts of the serial drop-down, each as its list holds it: parity, data bits and stop bits as
// value names ("None", "_8", "_1"), flow control as "NFC" or "FC".
struct TSerialTexts
{
    QString Port;
    QString Baud;
    QString Parity;
    QString ByteSize;
    QString StopBits;
    QString Flow;
};

// The serial settings the texts give: the port as typed; a baud rate that is no number is 115200;
// a value name the lists do not hold falls back to none, 8 data bits and 1 stop bit, so a stray text
// never reaches the port as an undefined value.
TrOpenCom SerialParamsOf(const TSerialTexts& ATexts);
// The search settings the two edits give: a port that is no number is the default search port; the
// transport binds the port it searches on.
TrUdpTrxParam SearchParamsOf(const QString& AsWord, const QString& AsPort);

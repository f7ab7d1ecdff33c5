#pragma once

#include "uCommNames.h"

#include <QString>
#include <QtGlobal>
#include <variant>

// Serial line settings, as the main window hands them to the serial transport.
struct TrOpenCom
{
    QString sComName;
    quint32 BaudRate = 9600;
    TParity Parity = Parity_None;
    TByteSize ByteSize = ByteSize_8;
    TStopBits StopBits = StopBits_1;
    // Inter-byte gap that ends a received chunk, in milliseconds; every open replaces it with the
    // interval that suits the baud rate.
    quint32 iReadIntervalTimeout = 20;
    TFcType FcType = ftNone;
};

// Search settings of the network transport.
struct TrUdpTrxParam
{
    QString _sSearchWord;
    quint16 _iSearchPort = 0;
    quint16 _iBindPort = 0;
};

// What a transport's settings call carries; each transport takes the record it knows and ignores
// the other.
using TTrxParam = std::variant<TrOpenCom, TrUdpTrxParam>;

#include "uConnectionParams.h"

#include "uIniSearch.h"

namespace {

constexpr int UartReadIntervalMs = 50;
constexpr quint32 FallbackBaud = 115200;

template <typename Enum> Enum positionOr(int position, Enum fallback)
{
    return position >= 0 ? static_cast<Enum>(position) : fallback;
}

} // namespace

TrOpenCom SerialParamsOf(const TSerialTexts& ATexts)
{
    TrOpenCom params;
    params.sComName = ATexts.Port;
    bool ok = false;
    const quint32 baud = ATexts.Baud.trimmed().toUInt(&ok);
    params.BaudRate = ok ? baud : FallbackBaud;
    params.Parity = positionOr(StrToParity(ATexts.Parity), Parity_None);
    params.ByteSize = positionOr(StrToByteSize(ATexts.ByteSize), ByteSize_8);
    params.StopBits = positionOr(StrToStopBits(ATexts.StopBits), StopBits_1);
    params.FcType = StrToFcType(ATexts.Flow);
    params.iReadIntervalTimeout = UartReadIntervalMs;
    return params;
}

TrUdpTrxParam SearchParamsOf(const QString& AsWord, const QString& AsPort)
{
    TrUdpTrxParam params;
    params._sSearchWord = AsWord;
    bool ok = false;
    const int port = AsPort.trimmed().toInt(&ok);
    params._iSearchPort = quint16((ok ? port : DefaultSearchPort) & 0xFFFF);
    params._iBindPort = params._iSearchPort;
    return params;
}

/*
 * Converts serial line settings between enum values and display names, and describes the system's
 * serial ports. A name's position in its list is the enum value, so converting either way is an
 * index or a search, and each list must keep the order of its enum. The fill functions copy a list
 * into the caller's items and answer the position to select.
 */
#include "uCommNames.h"

#include "uPublic.h"

#include <QSerialPortInfo>

const QStringList& ParityNames()
{
    static const QStringList names{"None", "Odd", "Even", "Mark", "Space"};
    return names;
}

const QStringList& ByteSizeNames()
{
    static const QStringList names{"_5", "_6", "_7", "_8"};
    return names;
}

const QStringList& StopBitsNames()
{
    static const QStringList names{"_1", "_1_5", "_2"};
    return names;
}

namespace {

// The bounds check matters because an enum can carry a number cast from elsewhere; such a value
// gives an empty string instead of an index past the list.
QString nameAt(const QStringList& names, int value)
{
    return value >= 0 && value < names.size() ? names.at(value) : QString();
}

// The fallback is an enum value used as a position, which works because lists and enums share
// their order: for byte sizes the unknown text "_9" answers 3, where "_8" stands.
int fillList(QStringList& items, const QStringList& names, const QString& value, int fallback)
{
    items = names;
    const int position = names.indexOf(value);
    return position >= 0 ? position : fallback;
}

} // namespace

QString ParityToStr(TParity value)
{
    return nameAt(ParityNames(), value);
}

QString ByteSizeToStr(TByteSize value)
{
    return nameAt(ByteSizeNames(), value);
}

QString StopBitsToStr(TStopBits value)
{
    return nameAt(StopBitsNames(), value);
}

int StrToParity(const QString& name)
{
    return ParityNames().indexOf(name);
}

int StrToByteSize(const QString& name)
{
    return ByteSizeNames().indexOf(name);
}

int StrToStopBits(const QString& name)
{
    return StopBitsNames().indexOf(name);
}

TFcType StrToFcType(const QString& text)
{
    if (text == QLatin1String("FC"))
        return ftRtcCts;
    if (text == QLatin1String("FCR"))
        return ftXonXoff;
    return ftNone;
}

int FillParityList(QStringList& items, const QString& value)
{
    return fillList(items, ParityNames(), value, Parity_None);
}

int FillByteSizeList(QStringList& items, const QString& value)
{
    return fillList(items, ByteSizeNames(), value, ByteSize_8);
}

int FillStopBitsList(QStringList& items, const QString& value)
{
    return fillList(items, StopBitsNames(), value, StopBits_1);
}

QStringList GetComPortList()
{
    QStringList names;
    for (const TComPort& port : GetComPorts())
        names << port.Name;
    return names;
}

QString ComPortDescription(const QSerialPortInfo& AInfo)
{
    QStringList parts;
    // A manufacturer equal to the description is left out, so the same text does not appear twice.
    for (const QString& part : {AInfo.description(), AInfo.manufacturer()})
        if (!part.isEmpty() && !parts.contains(part))
            parts << part;
    if (!AInfo.serialNumber().isEmpty())
        parts << QStringLiteral("S/N %1").arg(AInfo.serialNumber());
    return parts.join(QStringLiteral(", "));
}

int FillComPortList(QStringList& items, const QString& name)
{
    items = GetComPortList();
    return name.isEmpty() ? -1 : items.indexOf(name);
}

quint32 GetReadIntervalTimeout(quint32 baud)
{
    if (baud > 20000)
        return 100;
    if (baud <= 1200)
        return 250;
    // 265 - 0.01223 * baud, rounded up, in integers so that the table's values come out exactly.
    const qint64 scaled = 26500000 - qint64(1223) * baud;
    // Adding 99999 before the division rounds up, which holds because scaled stays positive up to
    // 20000 baud. At 9600 baud, scaled is 14759200 and the result 148.
    return quint32((scaled + 99999) / 100000);
}

QString BytesToHexText(const QByteArray& data)
{
    return BytesToHex(data, QStringLiteral(" "));
}

QString BytesToAscText(const QByteArray& data)
{
    return BufToStr(data.constData(), data.size());
}

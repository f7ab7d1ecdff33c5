#pragma once

#include <QByteArray>
#include <QStringList>

class QSerialPortInfo;

// Serial line settings as the names the drop-downs show, and their conversions.

enum TParity
{
    Parity_None,
    Parity_Odd,
    Parity_Even,
    Parity_Mark,
    Parity_Space
};
enum TByteSize
{
    ByteSize_5,
    ByteSize_6,
    ByteSize_7,
    ByteSize_8
};
enum TStopBits
{
    StopBits_1,
    StopBits_1_5,
    StopBits_2
};
enum TFcType
{
    ftNone,
    ftRtcCts,
    ftXonXoff
};

const QStringList& ParityNames();   // "None", "Odd", "Even", "Mark", "Space"
const QStringList& ByteSizeNames(); // "_5", "_6", "_7", "_8"
const QStringList& StopBitsNames(); // "_1", "_1_5", "_2"

QString ParityToStr(TParity value);
QString ByteSizeToStr(TByteSize value);
QString StopBitsToStr(TStopBits value);

// The value of a member name; -1 for a text that names none (exact, case-sensitive).
int StrToParity(const QString& name);
int StrToByteSize(const QString& name);
int StrToStopBits(const QString& name);

// "FC" is RTS/CTS, "FCR" is XON/XOFF, anything else none (exact, case-sensitive).
TFcType StrToFcType(const QString& text);

// Each fill clears items, adds the names in order and answers the position of value, or of the
// fallback ("None", "_8", "_1") when value names no member.
int FillParityList(QStringList& items, const QString& value);
int FillByteSizeList(QStringList& items, const QString& value);
int FillStopBitsList(QStringList& items, const QString& value);

// A serial port the system knows: the name to open it by, and what the system tells of the device
// (product, manufacturer, serial number), empty when it tells nothing.
struct TComPort
{
    QString Name;
    QString Description;
};
// The serial ports the system knows, as device paths (/dev/ttyUSB0) on Linux and COM names on
// Windows, in the system's order. A port the system does not list, such as a pseudo-terminal, can
// still be opened by typing its path.
QList<TComPort> GetComPorts();
QStringList GetComPortList();
// Product, manufacturer (when it says more) and serial number, joined by commas.
QString ComPortDescription(const QSerialPortInfo& AInfo);
// Clears items, adds GetComPortList and answers the position of name, or -1 (also for "").
int FillComPortList(QStringList& items, const QString& name);

// The gap in milliseconds that ends a received chunk: about two characters' time at low rates, a
// fixed 100 above 20000 baud.
quint32 GetReadIntervalTimeout(quint32 baud);

// Each byte as two upper-case hex digits and a space ("41 54 "); and each byte as one character.
QString BytesToHexText(const QByteArray& data);
QString BytesToAscText(const QByteArray& data);

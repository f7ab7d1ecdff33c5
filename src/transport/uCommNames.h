#pragma once

#include <QStringList>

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

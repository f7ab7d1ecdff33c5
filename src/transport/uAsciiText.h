#pragma once

#include <QByteArray>
#include <QString>

// The network path speaks 7-bit ASCII: a character outside it goes out as "?", and a received byte
// above 127 reads as "?".
QByteArray StrToAscii(const QString& AsText);
QString AsciiToStr(const QByteArray& ABytes);

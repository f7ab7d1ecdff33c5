#include "uAsciiText.h"

#include <QList>

QByteArray StrToAscii(const QString& AsText)
{
    QByteArray bytes;
    bytes.reserve(AsText.size());
    // One "?" per character, also for one written as a surrogate pair.
    for (uint code : AsText.toUcs4())
        bytes.append(code < 128 ? char(code) : '?');
    return bytes;
}

QString AsciiToStr(const QByteArray& ABytes)
{
    QString text(ABytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char byte : ABytes)
        *out++ = QChar(quint8(byte) < 128 ? char16_t(byte) : u'?');
    return text;
}

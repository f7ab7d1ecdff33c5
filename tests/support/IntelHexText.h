#pragma once

#include <QByteArray>
#include <algorithm>

// An Intel hex text holding AData from AAddress: an extended linear address record for each 64 KiB,
// data records of 16 bytes, and the end-of-file record. Written out here rather than taken from the
// loader, so the tests check the loader against the format itself.
inline QByteArray IntelHexText(quint32 AAddress, const QByteArray& AData)
{
    const auto record = [](quint8 AType, quint16 AOffset, const QByteArray& ABytes) {
        QByteArray bytes;
        bytes += char(ABytes.size());
        bytes += char(AOffset >> 8);
        bytes += char(AOffset & 0xFF);
        bytes += char(AType);
        bytes += ABytes;
        quint8 sum = 0;
        for (char byte : bytes)
            sum += quint8(byte);
        bytes += char(quint8(-sum));
        return ':' + bytes.toHex().toUpper() + "\r\n";
    };
    QByteArray text;
    quint32 segment = ~0u;
    for (int i = 0; i < AData.size();) {
        const quint32 address = AAddress + quint32(i);
        if (address >> 16 != segment) {
            segment = address >> 16;
            QByteArray upper;
            upper += char(segment >> 8);
            upper += char(segment & 0xFF);
            text += record(0x04, 0, upper);
        }
        // A record ends at the next 64 KiB boundary at the latest.
        const int length = int(std::min<quint32>(16, 0x10000 - (address & 0xFFFF)));
        text += record(0x00, quint16(address & 0xFFFF), AData.mid(i, length));
        i += length;
    }
    return text + record(0x01, 0, QByteArray());
}

/*
 * Turns Intel hex text into data records at full 32-bit addresses, one line at a time. RecordBytes
 * checks the form of a line and yields its raw bytes; ApplyRecord then acts on them by record
 * type. The base address is carried from line to line, so records must be applied in file order.
 * The first fault discards everything read so far, and only an end-of-file record makes the result
 * valid.
 */
#include "IntelHex.h"

#include <algorithm>
#include <cctype>

namespace {

enum TeRecordType : quint8
{
    rtData = 0x00,
    rtEndOfFile = 0x01,
    rtExtendedSegmentAddress = 0x02,
    rtStartSegmentAddress = 0x03,
    rtExtendedLinearAddress = 0x04,
    rtStartLinearAddress = 0x05
};

// The bytes of one record line, checked for form, length and checksum; nothing with *AError set.
std::optional<QByteArray> RecordBytes(const QByteArray& ALine, QString* AError)
{
    if (!ALine.startsWith(':')) {
        *AError = QStringLiteral("does not start with ':'");
        return std::nullopt;
    }
    const QByteArray digits = ALine.mid(1);
    // Checked beforehand because fromHex silently skips characters that are not hex digits. The
    // cast is needed since isxdigit is undefined for negative char values.
    const bool allHex =
        std::all_of(digits.begin(), digits.end(), [](char AChar) { return std::isxdigit(uchar(AChar)); });
    if (!allHex || digits.size() % 2 != 0) {
        *AError = QStringLiteral("is not an even number of hexadecimal digits");
        return std::nullopt;
    }
    // The first byte counts the data alone, so ":020000040800F2" must have 5 + 2 = 7 bytes. The
    // minimum size is tested first, which keeps bytes[0] within the array.
    const QByteArray bytes = QByteArray::fromHex(digits);
    // Length, two address bytes, type, data, checksum.
    if (bytes.size() < 5 || bytes.size() != 5 + quint8(bytes[0])) {
        *AError = QStringLiteral("has a length that does not match its byte count");
        return std::nullopt;
    }
    // The sum wraps at 256 and includes the checksum, which brings it to zero: in that record 0x0E
    // + 0xF2 = 0x100.
    quint8 sum = 0;
    for (char byte : bytes)
        sum += quint8(byte);
    if (sum != 0) {
        *AError = QStringLiteral("has a wrong checksum");
        return std::nullopt;
    }
    return bytes;
}

// Applies one checked record: a data record is added, an address record moves *ABase, an
// end-of-file record sets *AbEnd. False with *AFault set when the record cannot be used.
bool ApplyRecord(const QByteArray& ABytes, quint32* ABase, QList<TrHexRecord>* ARecords, bool* AbEnd,
                 QString* AFault)
{
    // Indexes without checks of its own, so ABytes must have passed RecordBytes.
    const int length = quint8(ABytes[0]);
    const quint16 offset = quint16(quint8(ABytes[1]) << 8 | quint8(ABytes[2]));
    const quint8 type = quint8(ABytes[3]);
    const QByteArray data = ABytes.mid(4, length);
    switch (type) {
    case rtData:
        ARecords->append({*ABase + offset, data});
        return true;
    case rtEndOfFile:
        *AbEnd = true;
        return true;
    case rtExtendedSegmentAddress:
    case rtExtendedLinearAddress: {
        // Guards the reads of data[0] and data[1] below.
        if (length != 2) {
            *AFault = QStringLiteral("is an address record without two address bytes");
            return false;
        }
        // The bytes 08 00 give the base 0x08000000 in a linear record and 0x8000 in a segment
        // record; either replaces the previous base.
        const quint32 value = quint32(quint8(data[0]) << 8 | quint8(data[1]));
        *ABase = type == rtExtendedLinearAddress ? value << 16 : value << 4;
        return true;
    }
    case rtStartSegmentAddress:
    case rtStartLinearAddress:
        return true;
    default:
        *AFault = QStringLiteral("has the unknown record type %1").arg(type, 2, 16, QLatin1Char('0'));
        return false;
    }
}

} // namespace

std::optional<QList<TrHexRecord>> ReadIntelHex(const QByteArray& AText, QString* AError)
{
    QList<TrHexRecord> records;
    // Until an address record comes, the 16-bit offsets are the full addresses.
    quint32 base = 0;
    const QList<QByteArray> lines = AText.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        if (line.isEmpty())
            continue;
        QString fault;
        bool end = false;
        const std::optional<QByteArray> bytes = RecordBytes(line, &fault);
        if (!bytes || !ApplyRecord(*bytes, &base, &records, &end, &fault)) {
            *AError = QStringLiteral("line %1 %2").arg(i + 1).arg(fault);
            return std::nullopt;
        }
        if (end)
            return records;
    }
    *AError = QStringLiteral("no end-of-file record");
    // Reached when the lines run out first, as in a file cut short; its records are not handed
    // out.
    return std::nullopt;
}

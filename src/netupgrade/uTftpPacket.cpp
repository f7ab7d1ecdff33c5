/*
 * Builds TFTP datagrams and takes them apart, without keeping any state. Numbers travel as 16-bit
 * words with the high byte first, texts as Latin-1 ended by a NUL. Malformed input gives an empty
 * result or a zero, so callers test the result and need no error handling of their own.
 */
#include "uTftpPacket.h"

#include <QtEndian>

namespace {

// The value 516, which is 0x0204, is written as the bytes 2 and 4.
void AppendWord(QByteArray& AData, quint16 AValue)
{
    AData.append(char(AValue >> 8)).append(char(AValue & 0xFF));
}

QByteArray Header(quint16 AOpcode, quint16 AWord)
{
    QByteArray data;
    AppendWord(data, AOpcode);
    AppendWord(data, AWord);
    return data;
}

// The NUL-terminated strings after the opcode; nothing when the last one lacks its NUL.
std::optional<QList<QByteArray>> SplitStrings(const QByteArray& AData, qsizetype AFrom)
{
    // Nothing after the opcode is a valid empty list: an OACK may carry no options, while a
    // request then fails on its missing file name.
    if (AData.size() <= AFrom)
        return QList<QByteArray>();
    if (!AData.endsWith('\0'))
        return std::nullopt;
    // Splitting after the final NUL leaves one empty piece at the end: a file name and a mode give
    // three parts, of which the last is dropped.
    QList<QByteArray> parts = AData.mid(AFrom).split('\0');
    parts.removeLast();
    return parts;
}

void AppendOptions(QByteArray& AData, const TTftpOptions& AOptions)
{
    for (const auto& option : AOptions)
        AData.append(option.first.toLatin1()).append('\0').append(option.second.toLatin1()).append('\0');
}

} // namespace

quint16 TftpOpcode(const QByteArray& AData)
{
    // No packet type has opcode 0, so a datagram that is too short fails the callers' comparisons
    // without a test of its own.
    return AData.size() < 2 ? 0 : qFromBigEndian<quint16>(AData.constData());
}

quint16 TftpBlock(const QByteArray& AData)
{
    // An ERROR datagram has its code in the same place, which ParseTftpError makes use of. Under
    // four bytes the result is 0.
    return AData.size() < 4 ? 0 : qFromBigEndian<quint16>(AData.constData() + 2);
}

// An option needs both name and value, so the number of parts must be even: file, mode, "blksize"
// and "1024" make four, and a missing value would make three and be refused.
std::optional<TTftpRequest> ParseTftpRequest(const QByteArray& AData)
{
    const quint16 opcode = TftpOpcode(AData);
    if (opcode != opRrq && opcode != opWrq)
        return std::nullopt;
    const auto parts = SplitStrings(AData, 2);
    // File name, mode, then name/value pairs.
    if (!parts || parts->size() < 2 || parts->size() % 2 != 0 || parts->at(0).isEmpty())
        return std::nullopt;
    TTftpRequest request;
    request.Opcode = TTftpOpcode(opcode);
    request.FileName = QString::fromLatin1(parts->at(0));
    // In lower case, so that the server's comparison with "octet" also accepts "OCTET".
    request.Mode = QString::fromLatin1(parts->at(1)).toLower();
    for (qsizetype i = 2; i < parts->size(); i += 2)
        request.Options.append(
            {QString::fromLatin1(parts->at(i)).toLower(), QString::fromLatin1(parts->at(i + 1))});
    return request;
}

QByteArray TftpRequestPacket(TTftpOpcode AOpcode, const QString& AsFileName, const QString& AsMode,
                             const TTftpOptions& AOptions)
{
    QByteArray data;
    AppendWord(data, AOpcode);
    data.append(AsFileName.toLatin1()).append('\0').append(AsMode.toLatin1()).append('\0');
    AppendOptions(data, AOptions);
    return data;
}

QByteArray TftpDataPacket(quint16 ABlock, const QByteArray& APayload)
{
    return Header(opData, ABlock) + APayload;
}

QByteArray TftpAckPacket(quint16 ABlock)
{
    return Header(opAck, ABlock);
}

QByteArray TftpErrorPacket(TTftpErrorCode ACode, const QString& AsText)
{
    return Header(opError, ACode) + AsText.toLatin1() + '\0';
}

QByteArray TftpOackPacket(const TTftpOptions& AOptions)
{
    QByteArray data;
    AppendWord(data, opOack);
    AppendOptions(data, AOptions);
    return data;
}

// A malformed datagram and an OACK without options both give an empty list, so the result does not
// tell them apart.
TTftpOptions ParseTftpOack(const QByteArray& AData)
{
    TTftpOptions options;
    const auto parts = SplitStrings(AData, 2);
    if (TftpOpcode(AData) != opOack || !parts || parts->size() % 2 != 0)
        return options;
    for (qsizetype i = 0; i < parts->size(); i += 2)
        options.append({QString::fromLatin1(parts->at(i)).toLower(), QString::fromLatin1(parts->at(i + 1))});
    return options;
}

QPair<quint16, QString> ParseTftpError(const QByteArray& AData)
{
    // The text may lack its NUL and then runs to the end of the datagram; with nothing after the
    // code it is empty.
    QByteArray text = AData.mid(4);
    const qsizetype end = text.indexOf('\0');
    if (end >= 0)
        text.truncate(end);
    return {TftpBlock(AData), QString::fromLatin1(text)};
}

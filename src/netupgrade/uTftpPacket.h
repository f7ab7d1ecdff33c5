#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// TFTP datagrams (RFC 1350, options of RFC 2347).
enum TTftpOpcode : quint16
{
    opRrq = 1,
    opWrq = 2,
    opData = 3,
    opAck = 4,
    opError = 5,
    opOack = 6
};

enum TTftpErrorCode : quint16
{
    ecNotDefined = 0,
    ecFileNotFound = 1,
    ecAccessViolation = 2,
    ecIllegalOperation = 4,
    ecUnknownTid = 5,
    ecOptionRefused = 8
};

using TTftpOptions = QList<QPair<QString, QString>>;

struct TTftpRequest
{
    TTftpOpcode Opcode = opRrq;
    QString FileName;
    QString Mode;
    TTftpOptions Options; // names in lower case, in the order asked
};

// The opcode of a datagram; 0 when it is too short to have one.
quint16 TftpOpcode(const QByteArray& AData);
// The block number of a DATA or ACK datagram.
quint16 TftpBlock(const QByteArray& AData);

// A read or write request, or nothing when the datagram is no well-formed request.
std::optional<TTftpRequest> ParseTftpRequest(const QByteArray& AData);

QByteArray TftpRequestPacket(TTftpOpcode AOpcode, const QString& AsFileName, const QString& AsMode,
                             const TTftpOptions& AOptions = {});
QByteArray TftpDataPacket(quint16 ABlock, const QByteArray& APayload);
QByteArray TftpAckPacket(quint16 ABlock);
QByteArray TftpErrorPacket(TTftpErrorCode ACode, const QString& AsText);
QByteArray TftpOackPacket(const TTftpOptions& AOptions);
// The options of an OACK datagram.
TTftpOptions ParseTftpOack(const QByteArray& AData);
// Code and text of an ERROR datagram.
QPair<quint16, QString> ParseTftpError(const QByteArray& AData);

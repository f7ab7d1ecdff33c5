#pragma once

#include <QByteArray>
#include <QString>

// The boot loader of a module, without I/O: it answers a wake-up datagram that names its MAC with
// a BOOTP request, takes the address of the matching reply and fetches its firmware by TFTP
// (RFC 1350, octet, 512-byte blocks). The switches make it misbehave for tests.
class TBootLoader
{
public:
    struct TConfig
    {
        QByteArray Mac;        // 6 bytes: the MAC a wake-up must name
        QByteArray RequestMac; // 6 bytes put into the BOOTP request; empty: Mac
        QByteArray Tag = "TRV1";
        QString FileName = QStringLiteral("firmware.bin");
        bool NeverAck = false; // takes the first block and never acknowledges it
    };
    enum TState
    {
        bsRunning, // the application runs and waits for a wake-up
        bsAskingAddress,
        bsFetching,
        bsDone,
        bsFailed
    };

    explicit TBootLoader(const TConfig& AConfig);

    TState State() const { return FState; }
    // A datagram on port 9: true when it is the wake-up for this module, which then asks for an
    // address with BootpRequest().
    bool WakeUp(const QByteArray& ADatagram);
    QByteArray BootpRequest() const { return FRequest; }
    // A datagram on port 68: true when it answers our request; then the transfer begins with
    // ReadRequest() sent to ServerIp():69.
    bool BootpReply(const QByteArray& ADatagram);
    QString YourIp() const { return FsYourIp; }
    QString ServerIp() const { return FsServerIp; }
    QByteArray ReadRequest() const;
    // A datagram from the TFTP server; answers what to send back (empty: nothing).
    QByteArray TftpDatagram(const QByteArray& ADatagram);

    QByteArray Image() const { return FImage; }
    QString Failure() const { return FsFailure; }

private:
    TConfig FConfig;
    TState FState = bsRunning;
    QByteArray FRequest;
    QString FsYourIp;
    QString FsServerIp;
    quint16 FNextBlock = 1;
    QByteArray FImage;
    QString FsFailure;
};

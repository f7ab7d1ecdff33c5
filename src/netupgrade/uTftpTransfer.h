#pragma once

#include "uTftpPacket.h"

#include <QByteArray>
#include <deque>
#include <vector>

class QIODevice;

// What a read transfer may agree to and how patient it is. A client may hold a transfer for at most
// MaxRetransmits + 1 of its time-outs without answering, and make the server keep and send at most
// MaxWindowBytes at once.
struct TTftpLimits
{
    int TimeoutMs = 1000;            // when the client asks for no timeout, or for one above the cap
    int MaxTimeoutSeconds = 5;       // a longer timeout asked for is refused
    int MaxRetransmits = 5;          // resends of one window before the transfer fails
    int MaxBlockSize = 65464;        // the largest RFC 2348 allows
    int MaxWindowSize = 64;          // blocks sent before an acknowledgement
    int MaxWindowBytes = 128 * 1024; // the window's data, so blocks x window stays small
    int MaxTransfers = 32;           // transfers running at once
    int MaxTransfersPerClient = 2;   // of these, from one client address
};

// The server side of one read transfer (RFC 1350 with the options of RFC 2347, 2348, 2349 and 7440).
// It does no I/O: the caller sends the datagrams each call answers, feeds in what the client sends,
// and calls Expire when TimeoutMs passed without a datagram that moved the transfer on.
class TTftpTransfer
{
public:
    using TDatagrams = std::vector<QByteArray>;

    // ASource is served from its current position.
    TTftpTransfer(QIODevice& ASource, const TTftpRequest& ARequest, const TTftpLimits& ALimits = {});

    TDatagrams Start();
    TDatagrams Receive(const QByteArray& AData);
    TDatagrams Expire();

    bool Finished() const { return FState == tsSucceeded || FState == tsFailed; }
    bool Succeeded() const { return FState == tsSucceeded; }
    QString FailureText() const { return FsFailure; }
    int TimeoutMs() const { return FTimeoutMs; }
    int BlockSize() const { return FBlockSize; }
    int WindowSize() const { return FWindowSize; }
    // The options the client asked for and the server agreed to.
    const TTftpOptions& AgreedOptions() const { return FAgreed; }

private:
    enum TState
    {
        tsWaitOackAck,
        tsSending,
        tsSucceeded,
        tsFailed
    };
    struct TBlock
    {
        quint64 Index; // counts from 1 and never wraps; the wire number is its low 16 bits
        QByteArray Packet;
        bool Final;
    };

    void Negotiate(const TTftpRequest& ARequest, const TTftpLimits& ALimits);
    TDatagrams Fail(const QString& AsWhy, const QByteArray& AToPeer = QByteArray());
    bool FillWindow();
    TDatagrams Window() const;
    TDatagrams Acknowledged(quint16 ABlock);

    QIODevice& FSource;
    TState FState = tsSending;
    int FBlockSize = 512;
    int FWindowSize = 1;
    int FTimeoutMs;
    int FMaxRetransmits;
    int FRetransmits = 0;
    TTftpOptions FAgreed;
    QByteArray FOack;
    std::deque<TBlock> FWindow;
    quint64 FNextIndex = 1;
    bool FFinalRead = false;
    QString FsFailure;
};

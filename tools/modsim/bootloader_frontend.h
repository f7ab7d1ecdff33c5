#pragma once

#include "bootloader.h"

#include <QHostAddress>
#include <QObject>
#include <QTimer>

class QUdpSocket;

// Puts a boot loader on the network: listens for the wake-up at its address, port 9, broadcasts the
// BOOTP request (from 0.0.0.0 through a raw socket, or from its configured address when asked to),
// repeats it each second until answered, then fetches the file from the server the reply names.
class TBootLoaderFrontEnd : public QObject
{
    Q_OBJECT
public:
    struct TConfig
    {
        TBootLoader::TConfig Loader;
        QString Interface;
        QHostAddress Ip;
        bool FromConfiguredAddress = false;
        int BootpTries = 10;
        // When set, the first read request is taken for lost: after this many milliseconds the
        // request goes out again from a new port, and the first port is never read.
        int RepeatReadAfterMs = 0;
        // Each acknowledgement but the last waits this long, as a slow loader's flash writes do.
        int AckDelayMs = 0;
    };

    explicit TBootLoaderFrontEnd(const TConfig& AConfig, QObject* AParent = nullptr);

    bool Start(QString* AsError);

signals:
    // One line of what happened, for the log of whoever runs the simulator.
    void Event(const QString& AsLine);
    // The attempt ended: the image when it arrived whole, else why not.
    void Finished(bool ASuccess, const QByteArray& AImage, const QString& AsWhy);

private:
    void ReadWakeUp();
    void SendBootpRequest();
    void ReadBootpReply();
    void StartTransfer();
    void SendReadRequest();

    TConfig FConfig;
    TBootLoader FLoader;
    QUdpSocket* FWakeUp;
    QUdpSocket* FBootpClient;
    QUdpSocket* FAbandoned = nullptr;
    QHostAddress FServer;
    QTimer FBootpRepeat;
    int FBootpSent = 0;
};

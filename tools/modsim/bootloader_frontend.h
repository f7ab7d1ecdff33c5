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
    void ReadTftp();

    TConfig FConfig;
    TBootLoader FLoader;
    QUdpSocket* FWakeUp;
    QUdpSocket* FBootpClient;
    QUdpSocket* FTftp = nullptr;
    QHostAddress FServer;
    quint16 FServerPort = 0;
    QTimer FBootpRepeat;
    int FBootpSent = 0;
};

#pragma once

#include <QPointer>
#include <QUdpSocket>

// Closes a socket at once, so its port is free for the next bind, and deletes it later, as its read
// handler may be running right now. The pointer is left empty.
inline void DisposeUdpSocket(QPointer<QUdpSocket>& ASocket)
{
    if (!ASocket)
        return;
    ASocket->close();
    ASocket->deleteLater();
    ASocket = nullptr;
}

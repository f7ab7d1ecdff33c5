#include "uCommNames.h"

#include <QSerialPortInfo>

// Full device paths, so that what the list shows can be typed and opened as it is.
QStringList GetComPortList()
{
    QStringList ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : infos)
        ports.append(info.systemLocation());
    return ports;
}

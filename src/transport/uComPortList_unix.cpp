#include "uCommNames.h"

#include <QSerialPortInfo>

// Full device paths, so that what the list shows can be typed and opened as it is.
QList<TComPort> GetComPorts()
{
    QList<TComPort> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : infos)
        ports.append({info.systemLocation(), ComPortDescription(info)});
    return ports;
}

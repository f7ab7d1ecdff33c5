#include "uCommNames.h"

#include <QSerialPortInfo>

// COM names; the system location there is the \\.\ form nobody types.
QStringList GetComPortList()
{
    QStringList ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : infos)
        ports.append(info.portName());
    return ports;
}

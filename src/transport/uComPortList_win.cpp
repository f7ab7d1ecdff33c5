#include "uCommNames.h"

#include <QSerialPortInfo>

// COM names; the system location there is the \\.\ form nobody types.
QList<TComPort> GetComPorts()
{
    QList<TComPort> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : infos)
        ports.append({info.portName(), ComPortDescription(info)});
    return ports;
}

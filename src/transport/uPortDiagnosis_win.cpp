#include "uPortDiagnosis.h"

#include "uTransportRes.h"

#include <QSerialPort>

// Windows tells no more than the serial port's own error: ask it once more and say that.
QString DiagnosePortOpenFailure(const QString& APortName)
{
    QSerialPort port(APortName);
    if (port.open(QIODevice::ReadWrite)) {
        port.close();
        return GetResString(resPortOpensNow).arg(APortName);
    }
    switch (port.error()) {
    case QSerialPort::DeviceNotFoundError:
        return GetResString(resNoSuchPort).arg(APortName);
    case QSerialPort::PermissionError:
        return GetResString(resPortBusyOrDenied).arg(APortName);
    default:
        return GetResString(resPortNotOpenedWhy).arg(APortName, port.errorString());
    }
}

#include "uPortDiagnosis.h"

#include <QSerialPort>

// Windows tells no more than the serial port's own error: ask it once more and say that.
QString DiagnosePortOpenFailure(const QString& APortName)
{
    QSerialPort port(APortName);
    if (port.open(QIODevice::ReadWrite)) {
        port.close();
        return QStringLiteral("%1 opens now; it was busy or missing a moment ago.").arg(APortName);
    }
    switch (port.error()) {
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("No such port: %1 does not exist (unplugged, or another name).").arg(APortName);
    case QSerialPort::PermissionError:
        return QStringLiteral("%1 is busy or access is denied: another program may hold it open.")
            .arg(APortName);
    default:
        return QStringLiteral("%1 could not be opened: %2").arg(APortName, port.errorString());
    }
}

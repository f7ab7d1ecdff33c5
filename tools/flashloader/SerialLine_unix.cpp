/*
 * Finds out whether a serial port can be opened and whether it holds a parity setting.
 * CheckSerialLine builds the path, opens the port through QSerialPort and hands the open
 * descriptor to KeepsParity, so the parity test must run before close().
 */
#include "SerialLine.h"

#include <QDir>
#include <QSerialPort>
#include <termios.h>

namespace {

QString DevicePath(const QString& AsPort)
{
    // "ttyUSB0" becomes "/dev/ttyUSB0", while "./tty" is taken relative to the current folder.
    return AsPort.contains(QLatin1Char('/')) ? QDir::cleanPath(QDir::current().absoluteFilePath(AsPort))
                                             : QStringLiteral("/dev/") + AsPort;
}

// The driver of a pseudo-terminal drops the parity flag silently; asking it back tells.
bool KeepsParity(int AFd, char AcParity)
{
    termios settings{};
    if (AcParity == 'n' || ::tcgetattr(AFd, &settings) != 0)
        return true;
    settings.c_cflag |= PARENB;
    if (AcParity == 'o')
        settings.c_cflag |= PARODD;
    else
        settings.c_cflag &= ~PARODD;
    termios result{};
    // tcsetattr() reports success when any of the changes took effect, so only reading the flag
    // back proves it.
    return ::tcsetattr(AFd, TCSANOW, &settings) == 0 && ::tcgetattr(AFd, &result) == 0 &&
           (result.c_cflag & PARENB);
}

} // namespace

TrSerialLine CheckSerialLine(const QString& AsPort, char AcParity)
{
    TrSerialLine line{DevicePath(AsPort), false, QString(), true};
    QSerialPort port(line.path);
    if (!port.open(QIODevice::ReadWrite)) {
        line.error = port.errorString();
        return line;
    }
    line.opened = true;
    line.keepsParity = KeepsParity(int(port.handle()), AcParity);
    port.close();
    return line;
}

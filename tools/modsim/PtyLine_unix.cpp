/*
 * Opens a pseudo-terminal pair, makes the slave raw at the wanted speed and can link to it under a
 * path the caller chooses. When Open fails halfway, the descriptors it got stay in the members
 * until Close or the destructor releases them. Call Close before opening again, since Open
 * overwrites them.
 */
#include "PtyLine.h"

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A rate outside the list is treated as 115200.
speed_t SpeedFor(int AiBaud)
{
    switch (AiBaud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    default:
        return B115200;
    }
}

QString SystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

TPtyLine::~TPtyLine()
{
    Close();
}

bool TPtyLine::Open(int AiBaud, const QString& AsLinkPath, QString* AError)
{
    FMaster = ::posix_openpt(O_RDWR | O_NOCTTY);
    // The slave can be opened only after grantpt and unlockpt have succeeded on the master.
    if (FMaster < 0 || ::grantpt(FMaster) != 0 || ::unlockpt(FMaster) != 0) {
        *AError = QStringLiteral("cannot open a pseudo-terminal: %1").arg(SystemError());
        return false;
    }
    FSlavePath = QString::fromLocal8Bit(::ptsname(FMaster));
    FSlave = ::open(::ptsname(FMaster), O_RDWR | O_NOCTTY);
    termios settings{};
    if (FSlave < 0 || ::tcgetattr(FSlave, &settings) != 0) {
        *AError = QStringLiteral("cannot open %1: %2").arg(FSlavePath, SystemError());
        return false;
    }
    // No echo, no line editing, no CR/LF translation: the client sees exactly the simulator's bytes.
    ::cfmakeraw(&settings);
    ::cfsetispeed(&settings, SpeedFor(AiBaud));
    ::cfsetospeed(&settings, SpeedFor(AiBaud));
    ::tcsetattr(FSlave, TCSANOW, &settings);
    ::fcntl(FMaster, F_SETFL, ::fcntl(FMaster, F_GETFL) | O_NONBLOCK);

    if (!AsLinkPath.isEmpty()) {
        // Making the link fails if the name is taken, so one left by an earlier run has to go
        // first.
        QFile::remove(AsLinkPath);
        if (!QFile::link(FSlavePath, AsLinkPath)) {
            *AError = QStringLiteral("cannot make the link %1").arg(AsLinkPath);
            return false;
        }
        // Remembered only once the link exists, so Close does not remove a path where no link was
        // made.
        FLinkPath = AsLinkPath;
    }
    return true;
}

void TPtyLine::Close()
{
    if (FSlave >= 0)
        ::close(FSlave);
    if (FMaster >= 0)
        ::close(FMaster);
    // Marks the line closed, so a second Close cannot close a descriptor number that has since
    // been reused.
    FSlave = FMaster = -1;
    if (!FLinkPath.isEmpty())
        QFile::remove(FLinkPath);
    FLinkPath.clear();
}

int TPtyLine::LineBaud() const
{
    struct termios settings;
    if (FSlave < 0 || ::tcgetattr(FSlave, &settings) != 0)
        return 0;
    // speed_t values are codes that need not equal the rate, so each known rate is converted and
    // compared. A speed outside this list gives 0.
    for (const int baud : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200})
        if (::cfgetispeed(&settings) == SpeedFor(baud))
            return baud;
    return 0;
}

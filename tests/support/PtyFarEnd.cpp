/*
 * Opens a pseudo-terminal pair, gives out the slave's path for a port to open, and moves bytes
 * through the master. The descriptors double as the open state: both are -1 after a failed openpty
 * or after Close, and reads and writes then end at once.
 */
#include "PtyFarEnd.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyFarEnd::PtyFarEnd()
{
    char name[256] = {};
    if (openpty(&masterFd, &slaveFd, name, nullptr, nullptr) != 0) {
        masterFd = slaveFd = -1;
        return;
    }
    // Raw, so that nothing is echoed or translated before the port sets its own mode.
    termios tio{};
    tcgetattr(slaveFd, &tio);
    cfmakeraw(&tio);
    tcsetattr(slaveFd, TCSANOW, &tio);
    // With O_NONBLOCK a read on a drained line returns at once, which is what ends the loop in
    // ReadAvailable.
    fcntl(masterFd, F_SETFL, fcntl(masterFd, F_GETFL) | O_NONBLOCK);
    slavePath = QString::fromLocal8Bit(name);
}

PtyFarEnd::~PtyFarEnd()
{
    Close();
}

bool PtyFarEnd::LinkAs(const QString& ALinkPath) const
{
    // QFile::link does not replace an existing name, so the old link has to go first.
    QFile::remove(ALinkPath);
    return QFile::link(slavePath, ALinkPath);
}

void PtyFarEnd::Write(const QByteArray& AData)
{
    qsizetype done = 0;
    // masterFd is checked each round because qWait runs the event loop, where Close may be called.
    while (masterFd >= 0 && done < AData.size()) {
        const ssize_t n = ::write(masterFd, AData.constData() + done, size_t(AData.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
        else
            QTest::qWait(1);
    }
}

QByteArray PtyFarEnd::ReadAvailable()
{
    QByteArray data;
    char buf[4096];
    ssize_t n;
    while (masterFd >= 0 && (n = ::read(masterFd, buf, sizeof buf)) > 0)
        data.append(buf, n);
    return data;
}

QByteArray PtyFarEnd::ReadAtLeast(int ACount, int ATimeoutMs)
{
    QByteArray data = ReadAvailable();
    const QDeadlineTimer deadline(ATimeoutMs);
    while (data.size() < ACount && !deadline.hasExpired()) {
        QTest::qWait(5);
        data += ReadAvailable();
    }
    return data;
}

void PtyFarEnd::Close()
{
    if (slaveFd >= 0)
        ::close(slaveFd);
    if (masterFd >= 0)
        ::close(masterFd);
    masterFd = slaveFd = -1;
}

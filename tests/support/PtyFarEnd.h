#pragma once

#include <QByteArray>
#include <QString>

// The far end of a serial line: a pseudo-terminal whose slave side the code under test opens as
// its port, while the test reads and writes the master side. A symlink to the slave gives the
// line a stable name that can be pointed at a new pseudo-terminal later.
class PtyFarEnd
{
public:
    PtyFarEnd();
    ~PtyFarEnd();
    PtyFarEnd(const PtyFarEnd&) = delete;
    PtyFarEnd& operator=(const PtyFarEnd&) = delete;

    bool IsOpen() const { return masterFd >= 0; }
    QString SlavePath() const { return slavePath; }
    // Non-blocking; for a far end that runs on a thread of its own.
    int MasterFd() const { return masterFd; }
    // Creates or re-points a symlink at this line's slave.
    bool LinkAs(const QString& ALinkPath) const;

    void Write(const QByteArray& AData);
    // What the port has sent so far, without waiting.
    QByteArray ReadAvailable();
    // Waits (letting the event loop run) until ACount bytes have come or the time is up.
    QByteArray ReadAtLeast(int ACount, int ATimeoutMs);
    // Hangs up the line, as an unplugged adapter does.
    void Close();

private:
    int masterFd = -1;
    int slaveFd = -1;
    QString slavePath;
};

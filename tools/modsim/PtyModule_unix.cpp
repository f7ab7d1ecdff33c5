#include "PtyModule.h"
#include "StateFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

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

void Warn(const QString& AsText)
{
    std::fprintf(stderr, "tarvo-modsim: %s\n", qPrintable(AsText));
}

} // namespace

TPtyModule::TPtyModule(const TConfig& AConfig, QObject* AParent)
    : QObject(AParent)
    , FConfig(AConfig)
    , FResponder(&FState, AConfig.identity, AConfig.misbehaviour)
    , FPacer(AConfig.baud)
{
    FWriteTimer.setSingleShot(true);
    FWriteTimer.setTimerType(Qt::PreciseTimer);
    connect(&FWriteTimer, &QTimer::timeout, this, &TPtyModule::WriteDue);
    FGarbageTimer.setInterval(20);
    connect(&FGarbageTimer, &QTimer::timeout, this, &TPtyModule::SendGarbage);
}

TPtyModule::~TPtyModule()
{
    CloseLine();
}

bool TPtyModule::Start(QString* AError)
{
    if (!FConfig.statePath.isEmpty()) {
        QStringList problems;
        FState = LoadStateFile(FConfig.statePath, &problems);
        for (const QString& problem : problems)
            Warn(problem);
        QString error;
        if (!SaveStateFile(FConfig.statePath, FState, &error)) {
            *AError = error;
            return false;
        }
    }

    FMaster = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (FMaster < 0 || ::grantpt(FMaster) != 0 || ::unlockpt(FMaster) != 0) {
        *AError = QStringLiteral("cannot open a pseudo-terminal: %1")
                      .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    FSlavePath = QString::fromLocal8Bit(::ptsname(FMaster));
    FSlave = ::open(::ptsname(FMaster), O_RDWR | O_NOCTTY);
    termios settings{};
    if (FSlave < 0 || ::tcgetattr(FSlave, &settings) != 0) {
        *AError = QStringLiteral("cannot open %1: %2")
                      .arg(FSlavePath, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // No echo, no line editing, no CR/LF translation: the client sees exactly the module's bytes.
    ::cfmakeraw(&settings);
    ::cfsetispeed(&settings, SpeedFor(FConfig.baud));
    ::cfsetospeed(&settings, SpeedFor(FConfig.baud));
    ::tcsetattr(FSlave, TCSANOW, &settings);
    ::fcntl(FMaster, F_SETFL, ::fcntl(FMaster, F_GETFL) | O_NONBLOCK);

    if (!FConfig.linkPath.isEmpty()) {
        QFile::remove(FConfig.linkPath);
        if (!QFile::link(FSlavePath, FConfig.linkPath)) {
            *AError = QStringLiteral("cannot make the link %1").arg(FConfig.linkPath);
            return false;
        }
        FLinkMade = true;
    }

    FReadNotifier = new QSocketNotifier(FMaster, QSocketNotifier::Read, this);
    connect(FReadNotifier, &QSocketNotifier::activated, this, &TPtyModule::ReadMaster);
    FClock.start();
    const TMisbehaviour& mis = FConfig.misbehaviour;
    if (mis.garbageBps > 0 && mis.garbageSeconds > 0)
        FGarbageTimer.start();
    if (mis.unplugAfterMs > 0)
        QTimer::singleShot(mis.unplugAfterMs, this, &TPtyModule::Unplug);
    return true;
}

void TPtyModule::ReadMaster()
{
    char buffer[4096];
    const ssize_t count = ::read(FMaster, buffer, sizeof buffer);
    if (count <= 0)
        return;
    const TResponse response = FResponder.Feed(QByteArray(buffer, int(count)));
    if (response.appliedChanged && !FConfig.statePath.isEmpty()) {
        QString error;
        if (!SaveStateFile(FConfig.statePath, FState, &error))
            Warn(error);
    }
    Send(response.pieces);
}

void TPtyModule::Send(const QList<TReplyPiece>& APieces)
{
    if (APieces.isEmpty())
        return;
    FPacer.Add(NowUs(), APieces);
    ScheduleWrite();
}

void TPtyModule::WriteDue()
{
    const QByteArray bytes = FPacer.Take(NowUs());
    // A line nobody reads loses what is sent on it; the pty buffer filling up is that case.
    if (!bytes.isEmpty() && FMaster >= 0) [[maybe_unused]]
        const ssize_t written = ::write(FMaster, bytes.constData(), size_t(bytes.size()));
    ScheduleWrite();
}

void TPtyModule::ScheduleWrite()
{
    const qint64 due = FPacer.NextDueUs();
    if (due < 0 || FMaster < 0) {
        FWriteTimer.stop();
        return;
    }
    // Whole milliseconds, at least one: several bytes per write at high rates, each well inside the
    // gap that would end the client's read.
    const qint64 waitUs = std::max<qint64>(due - NowUs(), 0);
    FWriteTimer.start(int(std::max<qint64>(1, (waitUs + 999) / 1000)));
}

void TPtyModule::SendGarbage()
{
    const TMisbehaviour& mis = FConfig.misbehaviour;
    const qint64 elapsedMs = FClock.elapsed();
    if (elapsedMs >= qint64(mis.garbageSeconds) * 1000) {
        FGarbageTimer.stop();
        return;
    }
    // Never faster than the line itself, so nothing piles up behind it.
    const qint64 rate = std::min<qint64>(mis.garbageBps, FConfig.baud / 10);
    const qint64 due = rate * elapsedMs / 1000 - FGarbageSent;
    if (due <= 0)
        return;
    QByteArray bytes(int(due), Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    FGarbageSent += due;
    Send({{0, bytes}});
}

void TPtyModule::Unplug()
{
    CloseLine();
    emit Unplugged();
}

void TPtyModule::CloseLine()
{
    FWriteTimer.stop();
    FGarbageTimer.stop();
    delete FReadNotifier;
    FReadNotifier = nullptr;
    if (FSlave >= 0)
        ::close(FSlave);
    if (FMaster >= 0)
        ::close(FMaster);
    FSlave = FMaster = -1;
    if (FLinkMade)
        QFile::remove(FConfig.linkPath);
    FLinkMade = false;
}

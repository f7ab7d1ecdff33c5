#include "PtyModule.h"

#include "StateFile.h"

#include <QRandomGenerator>
#include <QSocketNotifier>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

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

    if (!FLine.Open(FConfig.baud, FConfig.linkPath, AError))
        return false;

    FReadNotifier = new QSocketNotifier(FLine.MasterFd(), QSocketNotifier::Read, this);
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
    const ssize_t count = ::read(FLine.MasterFd(), buffer, sizeof buffer);
    if (count <= 0)
        return;
    // A restarting module drops what reaches it, as its UART is not yet listening; so does one whose
    // line runs at another speed than its own (it would read garbage).
    if (NowUs() < FDeafUntilUs)
        return;
    if (FConfig.misbehaviour.strictBaud &&
        FLine.LineBaud() !=
            FState.Applied().value(QStringLiteral("UART")).section(QLatin1Char(','), 0, 0).toInt())
        return;
    const TResponse response = FResponder.Feed(QByteArray(buffer, int(count)));
    if (response.restartMs > 0)
        FDeafUntilUs = FPacer.EndOfQueuedUs(NowUs(), response.pieces) + qint64(response.restartMs) * 1000;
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
    if (!bytes.isEmpty() && FLine.IsOpen()) [[maybe_unused]]
        const ssize_t written = ::write(FLine.MasterFd(), bytes.constData(), size_t(bytes.size()));
    ScheduleWrite();
}

void TPtyModule::ScheduleWrite()
{
    const qint64 due = FPacer.NextDueUs();
    if (due < 0 || !FLine.IsOpen()) {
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
    FLine.Close();
}

#include "PacedPtyTarget.h"

#include "FlashImageFile.h"

#include <QSocketNotifier>
#include <algorithm>
#include <unistd.h>

namespace {

// Timers step in whole milliseconds. Letting bytes through up to half a step early keeps the line's
// pace right on average; waiting for the next whole step would add about half a step to every turn
// of the dialogue. A reply starts when its command is taken, as a chip answers within microseconds.
constexpr qint64 EarlyUs = 500;

} // namespace

TPacedPtyTarget::TPacedPtyTarget(const TrLine& ALine, const TrFlash& AFlash, TLoaderFactory AMakeLoader,
                                 QObject* AParent)
    : QObject(AParent)
    , FConfig(ALine)
    , FFlash(AFlash)
    , FMakeLoader(std::move(AMakeLoader))
    , FToChip(ALine.baud, BitsPerByte)
    , FFromChip(ALine.baud, BitsPerByte)
{
    FTimer.setSingleShot(true);
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, &TPacedPtyTarget::Tick);
}

TPacedPtyTarget::~TPacedPtyTarget()
{
    delete FReadNotifier;
}

bool TPacedPtyTarget::Start(QString* AError)
{
    const auto flash = LoadFlashImage(FConfig.flashPath, FFlash.size, FFlash.erasedByte, AError);
    if (!flash || !SaveFlashImage(FConfig.flashPath, *flash, AError))
        return false;
    FLoader = FMakeLoader(*flash);
    if (!FLine.Open(FConfig.baud, FConfig.linkPath, AError))
        return false;
    FReadNotifier = new QSocketNotifier(FLine.MasterFd(), QSocketNotifier::Read, this);
    connect(FReadNotifier, &QSocketNotifier::activated, this, &TPacedPtyTarget::ReadMaster);
    FClock.start();
    return true;
}

void TPacedPtyTarget::ReadMaster()
{
    char buffer[4096];
    const ssize_t count = ::read(FLine.MasterFd(), buffer, sizeof buffer);
    if (count <= 0)
        return;
    // The client's bytes land in the pseudo-terminal at once; on a wire they would still be coming.
    FToChip.Add(NowUs(), {{0, QByteArray(buffer, int(count))}});
    Tick();
}

void TPacedPtyTarget::Receive(const QByteArray& AArrived, qint64 ANowUs)
{
    Answer(FLoader->Hear(AArrived), ANowUs);
}

void TPacedPtyTarget::Answer(const TrBootLoaderReply& AReply, qint64 ANowUs)
{
    for (const QString& event : AReply.events)
        emit Event(event);
    QString error;
    if (AReply.flashChanged && !SaveFlashImage(FConfig.flashPath, FLoader->Flash(), &error))
        emit Event(QStringLiteral("cannot keep the flash: ") + error);
    Send(AReply.pieces, ANowUs);
    if (AReply.runFrom)
        emit Running(*AReply.runFrom);
}

void TPacedPtyTarget::Tick()
{
    const qint64 now = NowUs();
    const QByteArray arrived = FToChip.Take(now + EarlyUs);
    if (!arrived.isEmpty()) {
        FiBytesIn += arrived.size();
        Receive(arrived, now);
    }
    const QByteArray sent = FFromChip.Take(now + EarlyUs);
    FiBytesOut += sent.size();
    FUnwritten += Deliver(sent);
    if (!FUnwritten.isEmpty()) {
        const ssize_t written = ::write(FLine.MasterFd(), FUnwritten.constData(), size_t(FUnwritten.size()));
        if (written > 0)
            FUnwritten.remove(0, written);
    }
    Schedule();
}

void TPacedPtyTarget::Schedule()
{
    qint64 due = -1;
    for (qint64 next : {FToChip.NextDueUs(), FFromChip.NextDueUs()}) {
        if (next >= 0)
            due = due < 0 ? next : std::min(due, next);
    }
    if (!FUnwritten.isEmpty())
        due = NowUs(); // the client is slow to read: try again shortly
    if (due < 0) {
        FTimer.stop();
        return;
    }
    // Whole milliseconds, at least one: a few bytes per step at 115200 baud.
    const qint64 waitUs = std::max<qint64>(due - EarlyUs - NowUs(), 0);
    FTimer.start(int(std::max<qint64>(1, (waitUs + 999) / 1000)));
}

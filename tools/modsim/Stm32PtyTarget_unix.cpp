#include "FlashImageFile.h"
#include "Stm32PtyTarget.h"

#include <QSocketNotifier>
#include <algorithm>
#include <unistd.h>

namespace {

// Timers step in whole milliseconds. Letting bytes through up to half a step early keeps the line's
// pace right on average; waiting for the next whole step would add about half a step to every turn
// of the dialogue. A reply starts when its command is taken, as a chip answers within microseconds.
constexpr qint64 EarlyUs = 500;

} // namespace

TStm32PtyTarget::TStm32PtyTarget(const TConfig& AConfig, QObject* AParent)
    : QObject(AParent)
    , FConfig(AConfig)
    , FToChip(AConfig.baud, BitsPerByte)
    , FFromChip(AConfig.baud, BitsPerByte)
{
    FTimer.setSingleShot(true);
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, &TStm32PtyTarget::Tick);
}

TStm32PtyTarget::~TStm32PtyTarget()
{
    delete FReadNotifier;
}

bool TStm32PtyTarget::Start(QString* AError)
{
    const TrStm32Chip& chip = FConfig.chip;
    const auto flash = LoadFlashImage(FConfig.flashPath, chip.flashSize, chip.erasedByte, AError);
    if (!flash || !SaveFlashImage(FConfig.flashPath, *flash, AError))
        return false;
    FLoader = std::make_unique<TStm32BootLoader>(chip, *flash);
    if (!FLine.Open(FConfig.baud, FConfig.linkPath, AError))
        return false;
    FReadNotifier = new QSocketNotifier(FLine.MasterFd(), QSocketNotifier::Read, this);
    connect(FReadNotifier, &QSocketNotifier::activated, this, &TStm32PtyTarget::ReadMaster);
    FClock.start();
    return true;
}

void TStm32PtyTarget::ReadMaster()
{
    char buffer[4096];
    const ssize_t count = ::read(FLine.MasterFd(), buffer, sizeof buffer);
    if (count <= 0)
        return;
    // The client's bytes land in the pseudo-terminal at once; on a wire they would still be coming.
    FToChip.Add(NowUs(), {{0, QByteArray(buffer, int(count))}});
    Tick();
}

void TStm32PtyTarget::Tick()
{
    const qint64 now = NowUs();
    const QByteArray arrived = FToChip.Take(now + EarlyUs);
    if (!arrived.isEmpty()) {
        FiBytesIn += arrived.size();
        const TStm32BootLoader::TrReply reply = FLoader->Feed(arrived);
        for (const QString& event : reply.events)
            emit Event(event);
        QString error;
        if (reply.flashChanged && !SaveFlashImage(FConfig.flashPath, FLoader->Flash(), &error))
            emit Event(QStringLiteral("cannot keep the flash: ") + error);
        if (!reply.bytes.isEmpty())
            FFromChip.Add(now, {{0, reply.bytes}});
        if (reply.runFrom)
            emit Running(*reply.runFrom);
    }
    FUnwritten += FFromChip.Take(now + EarlyUs);
    if (!FUnwritten.isEmpty()) {
        const ssize_t written = ::write(FLine.MasterFd(), FUnwritten.constData(), size_t(FUnwritten.size()));
        if (written > 0) {
            FiBytesOut += written;
            FUnwritten.remove(0, written);
        }
    }
    Schedule();
}

void TStm32PtyTarget::Schedule()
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

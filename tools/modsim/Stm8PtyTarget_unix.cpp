/*
 * Runs the simulated chip on a pseudo-terminal at the pace of a serial line. ReadMaster puts the
 * client's bytes into FToChip; Tick takes out those that are due, passes them through Receive to
 * the loader, and moves due reply bytes from FFromChip by way of FUnwritten to the terminal. Tick
 * ends in Schedule, which sets the timer for the next byte. Start must succeed first, as it
 * creates the loader and starts the clock the other steps use.
 */
#include "FlashImageFile.h"
#include "Stm8PtyTarget.h"

#include <QSocketNotifier>
#include <algorithm>
#include <unistd.h>

namespace {

// Timers step in whole milliseconds; bytes go through up to half a step early, which keeps the
// line's pace right on average.
constexpr qint64 EarlyUs = 500;

} // namespace

TStm8PtyTarget::TStm8PtyTarget(const TConfig& AConfig, QObject* AParent)
    : QObject(AParent)
    , FConfig(AConfig)
    , FToChip(AConfig.baud, BitsPerByte)
    , FFromChip(AConfig.baud, BitsPerByte)
{
    // Single shot: each Tick sets the next wait itself through Schedule, and an idle line needs no
    // timer.
    FTimer.setSingleShot(true);
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, &TStm8PtyTarget::Tick);
}

TStm8PtyTarget::~TStm8PtyTarget()
{
    // As a child object it would be deleted only after the members, FLine among them; it has to
    // stop watching the descriptor before that.
    delete FReadNotifier;
}

bool TStm8PtyTarget::Start(QString* AError)
{
    const auto flash = LoadFlashImage(FConfig.flashPath, FConfig.chip.flashSize, '\0', AError);
    // Saving straight after loading makes an unwritable path fail here, not at the client's first
    // write.
    if (!flash || !SaveFlashImage(FConfig.flashPath, *flash, AError))
        return false;
    FLoader = std::make_unique<TStm8BootLoader>(FConfig.chip, *flash);
    if (!FLine.Open(FConfig.baud, FConfig.linkPath, AError))
        return false;
    FReadNotifier = new QSocketNotifier(FLine.MasterFd(), QSocketNotifier::Read, this);
    connect(FReadNotifier, &QSocketNotifier::activated, this, &TStm8PtyTarget::ReadMaster);
    FClock.start();
    return true;
}

void TStm8PtyTarget::ReadMaster()
{
    char buffer[4096];
    const ssize_t count = ::read(FLine.MasterFd(), buffer, sizeof buffer);
    if (count <= 0)
        return;
    FToChip.Add(NowUs(), {{0, QByteArray(buffer, int(count))}});
    // The timer may be stopped or set for a later byte, so the new bytes need a fresh schedule.
    Tick();
}

void TStm8PtyTarget::Tick()
{
    const qint64 now = NowUs();
    const QByteArray arrived = FToChip.Take(now + EarlyUs);
    // BytesIn and BytesOut count what crossed the line, including bytes that are then lost or
    // ignored.
    FiBytesIn += arrived.size();
    for (char byte : arrived)
        Receive(byte, now);
    for (char byte : FFromChip.Take(now + EarlyUs)) {
        ++FiBytesOut;
        if (++FiSent == FConfig.dropByteOut)
            emit Event(QStringLiteral("LOST reply byte %1").arg(FiSent));
        else
            FUnwritten += byte;
    }
    if (!FUnwritten.isEmpty()) {
        const ssize_t written = ::write(FLine.MasterFd(), FUnwritten.constData(), size_t(FUnwritten.size()));
        // A short write leaves the rest at the front, in order, and a failed one leaves
        // everything; Schedule then tries again.
        if (written > 0)
            FUnwritten.remove(0, written);
    }
    Schedule();
}

void TStm8PtyTarget::Receive(char AcByte, qint64 ANowUs)
{
    if (FConfig.muteAfter > 0 && FiReceived >= FConfig.muteAfter)
        return;
    if (++FiReceived == FConfig.dropByteIn) {
        emit Event(QStringLiteral("LOST byte %1").arg(FiReceived));
        return;
    }
    if (FAwaitedEcho) {
        if (AcByte != *FAwaitedEcho)
            emit Event(QStringLiteral("BAD ECHO"));
        // A wrong echo is only reported; the next reply byte goes out all the same.
        FAwaitedEcho.reset();
        ReleaseReplyByte(ANowUs);
        return;
    }
    if (FConfig.replyMode)
        FFromChip.Add(ANowUs, {{0, QByteArray(1, AcByte)}});
    Answer(FLoader->Feed(QByteArray(1, AcByte)), ANowUs);
    if (FiReceived == FConfig.muteAfter) {
        FFromChip = TLinePacer(FConfig.baud, BitsPerByte);
        FHeldBack.clear();
        emit Event(QStringLiteral("MUTE"));
    }
    // The new loader is built from the old one's flash before the old one is destroyed. Its count
    // of write frames starts at zero again, while FiReceived runs on, so the restart happens once.
    // Bytes still in FToChip reach the new loader.
    if (FiReceived == FConfig.resetAfter) {
        // The chip starts again in its boot loader with what its flash holds now.
        FLoader = std::make_unique<TStm8BootLoader>(FConfig.chip, FLoader->Flash());
        FFromChip = TLinePacer(FConfig.baud, BitsPerByte);
        FHeldBack.clear();
        FAwaitedEcho.reset();
        emit Event(QStringLiteral("RESET"));
    }
}

void TStm8PtyTarget::Answer(const TStm8BootLoader::TrReply& AReply, qint64 ANowUs)
{
    for (const QString& event : AReply.events)
        emit Event(event);
    QString error;
    // The file is written before the acknowledgement is queued, so a client that sees the ACK
    // finds the change already kept. If saving fails, the ACK still goes out and only the event
    // tells of it.
    if (AReply.flashChanged && !SaveFlashImage(FConfig.flashPath, FLoader->Flash(), &error))
        emit Event(QStringLiteral("cannot keep the flash: ") + error);
    if (!FConfig.replyMode) {
        FFromChip.Add(ANowUs, AReply.pieces);
    } else {
        for (const TReplyPiece& piece : AReply.pieces) {
            for (int i = 0; i < piece.bytes.size(); ++i)
                FHeldBack.push_back({i == 0 ? piece.pauseMs : 0, piece.bytes.mid(i, 1)});
        }
        // While an echo is awaited, its arrival releases the next byte; releasing here too would
        // put two under way.
        if (!FAwaitedEcho)
            ReleaseReplyByte(ANowUs);
    }
    if (AReply.runFrom)
        emit Running(*AReply.runFrom);
}

void TStm8PtyTarget::ReleaseReplyByte(qint64 ANowUs)
{
    if (FHeldBack.empty())
        return;
    const TReplyPiece next = FHeldBack.front();
    FHeldBack.pop_front();
    FFromChip.Add(ANowUs, {next});
    // Set only when a byte really goes out. With nothing held back it stays empty, and the host's
    // next byte is a command again.
    FAwaitedEcho = next.bytes[0];
}

void TStm8PtyTarget::Schedule()
{
    qint64 due = -1;
    for (qint64 next : {FToChip.NextDueUs(), FFromChip.NextDueUs()}) {
        if (next >= 0)
            due = due < 0 ? next : std::min(due, next);
    }
    // The terminal took less than offered; a due time of now gives the shortest wait, 1 ms.
    if (!FUnwritten.isEmpty())
        due = NowUs();
    if (due < 0) {
        FTimer.stop();
        return;
    }
    // A byte due in 2300 us gives 1800 us, rounded up to 2 ms; Tick then takes bytes due up to
    // 2500 us, so this one is included. The minimum of 1 ms keeps the timer from spinning.
    const qint64 waitUs = std::max<qint64>(due - EarlyUs - NowUs(), 0);
    FTimer.start(int(std::max<qint64>(1, (waitUs + 999) / 1000)));
}

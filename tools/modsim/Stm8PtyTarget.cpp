/*
 * Plays the faults of the line and the chip between the paced pseudo-terminal and the boot loader.
 * Received bytes pass through ReceiveByte, which may lose them, take them as echoes or hand them
 * to the loader; Send queues the replies, and Deliver may lose one on the way out. In reply mode
 * FHeldBack and FAwaitedEcho keep a single reply byte under way at a time.
 */
#include "Stm8PtyTarget.h"

TStm8PtyTarget::TStm8PtyTarget(const TConfig& AConfig, QObject* AParent)
    : TPacedPtyTarget(
          AConfig.line, {AConfig.chip.flashSize, '\0'},
          [chip = AConfig.chip](const QByteArray& AFlash) {
              return std::make_unique<TStm8BootLoader>(chip, AFlash);
          },
          AParent)
    , FConfig(AConfig)
{}

void TStm8PtyTarget::Receive(const QByteArray& AArrived, qint64 ANowUs)
{
    // One byte at a time, so that a mute or restart takes effect at its exact byte, even inside a
    // batch.
    for (char byte : AArrived)
        ReceiveByte(byte, ANowUs);
}

QByteArray TStm8PtyTarget::Deliver(const QByteArray& ABytes)
{
    QByteArray delivered;
    for (char byte : ABytes) {
        if (++FiSent == FConfig.dropByteOut)
            emit Event(QStringLiteral("LOST reply byte %1").arg(FiSent));
        else
            delivered += byte;
    }
    return delivered;
}

void TStm8PtyTarget::ReceiveByte(char AcByte, qint64 ANowUs)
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
        FAwaitedEcho.reset();
        ReleaseReplyByte(ANowUs);
        return;
    }
    // The echo is queued before the answer, as the host expects its own byte back first.
    if (FConfig.replyMode)
        Transmit({{0, QByteArray(1, AcByte)}}, ANowUs);
    Answer(Loader().Hear(QByteArray(1, AcByte)), ANowUs);
    if (FiReceived == FConfig.muteAfter) {
        DropOutgoing();
        FHeldBack.clear();
        emit Event(QStringLiteral("MUTE"));
    }
    if (FiReceived == FConfig.resetAfter) {
        RestartLoader();
        DropOutgoing();
        FHeldBack.clear();
        // Otherwise the restarted loader's first byte would be swallowed as an echo.
        FAwaitedEcho.reset();
        emit Event(QStringLiteral("RESET"));
    }
}

void TStm8PtyTarget::Send(const QList<TReplyPiece>& APieces, qint64 ANowUs)
{
    if (!FConfig.replyMode) {
        Transmit(APieces, ANowUs);
        return;
    }
    for (const TReplyPiece& piece : APieces) {
        // Only the first byte carries the piece's pause: two bytes after 6 ms become pauses of 6
        // and 0. Each entry holds exactly one byte, on which ReleaseReplyByte relies.
        for (int i = 0; i < piece.bytes.size(); ++i)
            FHeldBack.push_back({i == 0 ? piece.pauseMs : 0, piece.bytes.mid(i, 1)});
    }
    if (!FAwaitedEcho)
        ReleaseReplyByte(ANowUs);
}

void TStm8PtyTarget::ReleaseReplyByte(qint64 ANowUs)
{
    if (FHeldBack.empty())
        return;
    const TReplyPiece next = FHeldBack.front();
    FHeldBack.pop_front();
    Transmit({next}, ANowUs);
    FAwaitedEcho = next.bytes[0];
}

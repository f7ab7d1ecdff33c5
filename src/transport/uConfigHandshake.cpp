/*
 * Runs the handshake as a chain of pool jobs: the call returns after sending the first text, and
 * later signals or the timeout carry it on.
 */
#include "uConfigHandshake.h"

#include "uJobPool.h"
#include "uUartTrx.h"

void StartConfigHandshake(TJobPool& APool, const std::function<void(const QString&)>& ASend,
                          const std::function<void()>& AOnSucceeded, const std::function<void()>& AOnFailed,
                          int AiTimeoutMs, THandshakeClock AClock)
{
    TJobPool* pool = &APool;
    pool->Clear();
    const auto fail = [pool, AOnFailed] {
        AOnFailed();
        pool->Clear();
    };
    pool->Delay(AiTimeoutMs, fail);
    pool->WaitSignal(TUartTrx::SignalGotA, [pool, ASend, AOnSucceeded, fail, AiTimeoutMs, AClock] {
        if (AClock == THandshakeClock::PerAnswer) {
            pool->Clear();
            pool->Delay(AiTimeoutMs, fail);
        } else {
            // The first deadline must keep running here, so only this wait is dropped; a repeated
            // SignalGotA then cannot send "a" again.
            pool->ClearSignalWaits(TUartTrx::SignalGotA);
        }
        pool->WaitSignal(TUartTrx::SignalGotOk, [pool, AOnSucceeded] {
            pool->Clear();
            AOnSucceeded();
        });
        ASend(QStringLiteral("a"));
    });
    ASend(QStringLiteral("+++"));
}

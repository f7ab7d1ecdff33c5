#include "uConfigHandshake.h"

#include "uJobPool.h"
#include "uUartTrx.h"

void StartConfigHandshake(TJobPool& APool, const std::function<void(const QString&)>& ASend,
                          const std::function<void()>& AOnSucceeded, const std::function<void()>& AOnFailed,
                          int AiTimeoutMs)
{
    TJobPool* pool = &APool;
    pool->Clear();
    pool->Delay(AiTimeoutMs, [pool, AOnFailed] {
        AOnFailed();
        pool->Clear();
    });
    pool->WaitSignal(TUartTrx::SignalGotA, [pool, ASend, AOnSucceeded] {
        pool->ClearSignalWaits(TUartTrx::SignalGotA);
        pool->WaitSignal(TUartTrx::SignalGotOk, [pool, AOnSucceeded] {
            pool->Clear();
            AOnSucceeded();
        });
        ASend(QStringLiteral("a"));
    });
    ASend(QStringLiteral("+++"));
}

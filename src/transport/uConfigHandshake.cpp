#include "uConfigHandshake.h"

#include "uJobPool.h"
#include "uUartTrx.h"

void StartConfigHandshake(TJobPool& APool, const std::function<void(const QString&)>& ASend,
                          const std::function<void()>& AOnSucceeded, const std::function<void()>& AOnFailed,
                          int AiTimeoutMs)
{
    TJobPool* pool = &APool;
    pool->Clear();
    const auto fail = [pool, AOnFailed] {
        AOnFailed();
        pool->Clear();
    };
    pool->Delay(AiTimeoutMs, fail);
    pool->WaitSignal(TUartTrx::SignalGotA, [pool, ASend, AOnSucceeded, fail, AiTimeoutMs] {
        // The module has shown it hears: its next answer gets a wait of its own.
        pool->Clear();
        pool->Delay(AiTimeoutMs, fail);
        pool->WaitSignal(TUartTrx::SignalGotOk, [pool, AOnSucceeded] {
            pool->Clear();
            AOnSucceeded();
        });
        ASend(QStringLiteral("a"));
    });
    ASend(QStringLiteral("+++"));
}

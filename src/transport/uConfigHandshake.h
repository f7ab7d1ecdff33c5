#pragma once

#include <QString>
#include <functional>

class TJobPool;

// How long a module has for each answer of the handshake, counted from the step before it.
inline constexpr int ConfigHandshakeTimeoutMs = 4000;

// The window's config-mode button on a serial module: sends "+++" through ASend, then "a" once the
// serial transport has raised TUartTrx::SignalGotA in APool, and ends with AOnSucceeded at
// TUartTrx::SignalGotOk; without either within AiTimeoutMs of the step before, with AOnFailed. So a
// module slow to answer gets through as a quick one does. The handshake is made of jobs of APool,
// which it clears first, so a new handshake ends an unfinished one (and whatever else waits in that
// pool). Nothing is left pending in APool when it ends either way.
void StartConfigHandshake(TJobPool& APool, const std::function<void(const QString&)>& ASend,
                          const std::function<void()>& AOnSucceeded, const std::function<void()>& AOnFailed,
                          int AiTimeoutMs = ConfigHandshakeTimeoutMs);

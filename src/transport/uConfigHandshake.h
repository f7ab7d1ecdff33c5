#pragma once

#include <QString>
#include <functional>

class TJobPool;

// How long a module has for the whole handshake, counted from its start.
inline constexpr int ConfigHandshakeTimeoutMs = 4000;

// Whether the time a module has counts once from the start of the handshake (the window's rule) or
// anew for each of its two answers, so that a module slow to answer still gets through.
enum class THandshakeClock
{
    FromStart,
    PerAnswer
};

// Puts a serial module into its config state: sends "+++" through ASend, then "a" once the serial
// transport has raised TUartTrx::SignalGotA in APool, and ends with AOnSucceeded at
// TUartTrx::SignalGotOk; without that within AiTimeoutMs, with AOnFailed. The handshake is made of
// jobs of APool, which it clears first, so a new handshake ends an unfinished one (and whatever
// else waits in that pool). Nothing is left pending in APool when it ends either way.
void StartConfigHandshake(TJobPool& APool, const std::function<void(const QString&)>& ASend,
                          const std::function<void()>& AOnSucceeded, const std::function<void()>& AOnFailed,
                          int AiTimeoutMs = ConfigHandshakeTimeoutMs,
                          THandshakeClock AClock = THandshakeClock::FromStart);

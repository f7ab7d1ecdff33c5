#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// One finished run of stm32flash.
struct TrStm32FlashRun
{
    bool started;
    int exitCode;
    QStringList lines; // its output and error output, in order
};

// The stm32flash program on the search path; empty when it is not installed.
QString Stm32FlashProgram();

// Runs stm32flash with AArguments (never through a shell) until it ends, handing each output line
// to AOnLine as it comes. stm32flash ends with the loader, however the loader ends, so it never
// keeps the port after the loader was stopped.
TrStm32FlashRun RunStm32Flash(const QString& AsProgram, const QStringList& AArguments,
                              const std::function<void(const QString&)>& AOnLine);

#pragma once

#include "PacedPtyTarget.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

// The command line the boot-loader simulators share: --flash, --link and --baud first, then each
// simulator's own options, then --trace and --stdin-lifeline.
class TBootSimCommandLine
{
public:
    explicit TBootSimCommandLine(const QString& AsDescription);

    // Adds AOwnOptions and the closing shared ones, then reads the arguments; --help and unknown
    // options end the process here.
    void Process(const QCoreApplication& AApp, const QList<QCommandLineOption>& AOwnOptions);
    const QCommandLineParser& Parser() const { return FParser; }
    // Fills *ALine; false when --flash is missing or --baud is not a positive number.
    bool ReadLine(TPacedPtyTarget::TrLine* ALine) const;
    bool IsTracing() const { return FParser.isSet(FTrace); }
    bool HasStdinLifeline() const { return FParser.isSet(FLifeline); }

private:
    QCommandLineParser FParser;
    const QCommandLineOption FFlash;
    const QCommandLineOption FLink;
    const QCommandLineOption FBaud;
    const QCommandLineOption FTrace;
    const QCommandLineOption FLifeline;
};

// Opens ATarget's line and runs until asked to quit. Prints "PTY <path>" once the line is open and
// "RUN <address> IN <bytes> OUT <bytes>" when the application is started; problems go to standard
// error after "<AsProgram>: ". Returns the exit code.
int RunBootSim(const char* AsProgram, const TBootSimCommandLine& ACommandLine, TPacedPtyTarget& ATarget);

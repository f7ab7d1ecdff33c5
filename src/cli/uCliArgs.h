#pragma once

#include "uModuleLinks.h"
#include "uTrxParams.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

// The command line of one command. Every problem throws ECliError (ecUsage) with a message that
// names the option and the value.
class TCliArgs
{
public:
    static constexpr int MaxWaitMs = TSearchOptions::MaxWaitMs;

    // ASyntax: what follows the options in the usage line, e.g. "WORD=VALUE...".
    TCliArgs(const QString& AsCommand, const QString& AsDescription, const QString& AsSyntax = QString());

    void Add(const QCommandLineOption& AOption) { FParser.addOption(AOption); }
    // The serial line: --port (unless APortOption is false), --baud, --parity, --stop-bits.
    void AddSerialLine(bool APortOption = true);
    // The network search: --word, its port and how long it waits for answers, under the names given
    // (the search command's --port and --wait are --udp-port and --udp-wait where --port is serial).
    void AddSearch(const QString& AsPortOption, const QString& AsWaitOption);
    void AddVerbose();
    // --timeout and --retries: how long a module has to answer, and how often an order is re-sent.
    void AddAnswerPacing();

    // False when --help was asked for (and printed): the command then ends with success.
    bool Parse(const QStringList& AArgs);

    bool IsSet(const QString& AsName) const { return FParser.isSet(AsName); }
    QString Value(const QString& AsName) const;
    // Every value of an option given more than once.
    QStringList Values(const QString& AsName) const { return FParser.values(AsName); }
    QStringList Positional() const { return FParser.positionalArguments(); }
    int Number(const QString& AsName, int AiMin, int AiMax, int AiDefault) const;
    // 12 hexadecimal digits in upper case; ':', '-' and blanks between the pairs are allowed.
    QString Mac(const QString& AsName) const;
    // AsValue as a MAC of option AsName.
    QString Mac(const QString& AsName, const QString& AsValue) const;
    QString IPv4(const QString& AsName) const;
    TrOpenCom SerialLine(const QString& AsPort) const;
    TSearchOptions Search() const;
    TAnswerPacing Pacing() const;
    bool Verbose() const { return FParser.isSet(QStringLiteral("verbose")); }
    // Exactly one of the named options must be given.
    void RequireOneOf(const QStringList& ANames) const;

private:
    QString FsCommand;
    QString FsSyntax;
    QString FsSearchPortOption;
    QString FsSearchWaitOption;
    QCommandLineParser FParser;
};

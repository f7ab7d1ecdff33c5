#pragma once

#include "AtResponder.h"
#include "Misbehaviour.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// Everything the command line chooses.
struct TSimOptions
{
    // Serial side
    bool playPty = true;
    QString linkPath;
    QString statePath;
    int baud = 115200;
    bool stdinLifeline = false;

    // Network side
    quint16 udpPort = 48899;
    QStringList udpAddresses; // one module per address
    QString searchWord;
    QString baseName = QStringLiteral("Tarvo-LoRa");
    QString stateDir;

    TModuleIdentity identity;
    QHash<int, QString> moduleVersions; // identity.version of single network modules, by number
    TMisbehaviour misbehaviour;
};

// The options of a command line (arguments without the program name), or nothing with *AError set.
// "--help" gives nothing and leaves *AError empty.
std::optional<TSimOptions> ParseSimOptions(const QStringList& AArguments, QString* AError);
QString SimHelpText();
// AiCount consecutive IPv4 addresses from AsFirst; empty when AsFirst is no address or the range
// would run past 255.255.255.255.
QStringList ConsecutiveAddresses(const QString& AsFirst, int AiCount);

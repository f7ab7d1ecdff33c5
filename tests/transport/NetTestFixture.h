#pragma once

#include "RecordingLogSink.h"
#include "TestLan.h"
#include "TestModules.h"

#include <QColor>
#include <memory>

// What the network tests share: a test network with two
// local addresses (198.18.1.1 and 198.18.2.1) and three modules answering "findword" on 48899:
// 198.18.1.2 and 198.18.1.3 behind the first address, 198.18.2.2 behind the second.

// The log lines whose head names AsWho; all lines for an empty AsWho.
inline QList<TLogEntry> LogLinesOf(const RecordingLogSink& ASink, const QString& AsWho)
{
    QList<TLogEntry> lines;
    for (const TLogEntry& entry : ASink.entries)
        if (AsWho.isEmpty() || entry.head.text.contains(QLatin1Char('[') + AsWho + QLatin1Char(']')))
            lines.append(entry);
    return lines;
}

struct TwoAddressLan
{
    static constexpr quint16 Port = 48899;
    static inline const QString SearchWord = QStringLiteral("findword");
    static inline const QStringList ModuleIps = {"198.18.1.2", "198.18.1.3", "198.18.2.2"};

    std::unique_ptr<TestLan> Lan;
    std::unique_ptr<TestModules> Modules;

    // Builds the network and leaves the calling thread in the tool namespace; what failed otherwise.
    QString Start()
    {
        Lan = std::make_unique<TestLan>(QList<TestLan::Link>{
            {"198.18.1.1/24", {"198.18.1.2/24", "198.18.1.3/24"}}, {"198.18.2.1/24", {"198.18.2.2/24"}}});
        if (!Lan->Error().isEmpty())
            return Lan->Error();
        if (!Lan->EnterModules())
            return QStringLiteral("cannot enter the module namespace");
        Modules = std::make_unique<TestModules>(SearchWord, Port);
        bool ok = Modules->Listen();
        for (int i = 0; i < ModuleIps.size(); ++i)
            ok = Modules->Add({ModuleIps[i], QStringLiteral("A1B2C3D4E5%1").arg(i, 2, 10, QLatin1Char('0')),
                               QStringLiteral("mod%1").arg(i), QStringLiteral("V1.0")}) &&
                 ok;
        if (!Lan->EnterTool())
            return QStringLiteral("cannot enter the tool namespace");
        return ok ? QString() : QStringLiteral("module sockets cannot bind");
    }
};

inline const QColor RxErrColor(255, 0, 0);
inline const QColor RxOkColor(0, 128, 0);

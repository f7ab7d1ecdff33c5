#pragma once

#include <QString>
#include <optional>

// Where records are kept: a database reached through one of Qt's SQL drivers.
struct TRecordsTarget
{
    QString sDriver;   // "QSQLITE" or "QPSQL"
    QString sDatabase; // the SQLite file, or the PostgreSQL database name
    QString sHost;     // a host name, or the folder of a Unix socket
    int iPort = -1;
    QString sUser;

    bool IsServer() const { return sDriver == QLatin1String("QPSQL"); }
    // For messages: the URL without any secret.
    QString Display() const;
};

// The station's own database: records.sqlite in $XDG_DATA_HOME/velmar-tarvo-p/ (~/.local/share when
// the variable is unset).
TRecordsTarget LocalRecordsTarget();

// A PostgreSQL URL: postgresql://[user@][host][:port]/database, with ?host=/folder for a Unix socket.
// A password is refused: it would stand in Cfg.ini or in the process list for anyone to read; the
// server's own client reads it from ~/.pgpass (or PGPASSFILE, PGPASSWORD). Empty with AsError set when
// the URL cannot be used.
std::optional<TRecordsTarget> ParseRecordsUrl(const QString& AsUrl, QString* AsError);

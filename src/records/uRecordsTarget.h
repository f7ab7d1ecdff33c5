#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

// Where records are kept: a database reached through one of Qt's SQL drivers.
struct TRecordsTarget
{
    QString sDriver;   // "QSQLITE" or "QPSQL"
    QString sDatabase; // the SQLite file, or the PostgreSQL database name
    QString sHost;     // a host name, or the folder of a Unix socket
    int iPort = -1;
    QString sUser;
    // Further settings of the server's client by name (sslmode=require, ...), in the URL's order.
    QList<std::pair<QString, QString>> Options;

    bool IsServer() const { return sDriver == QLatin1String("QPSQL"); }
    // For messages: the URL without any secret.
    QString Display() const;
    // Options as Qt's driver passes them on to the server's client ("name='value';...").
    QString ClientOptions() const;
};

// The station's own database: records.sqlite in $XDG_DATA_HOME/velmar-tarvo-p/ (~/.local/share when
// the variable is unset or, as the XDG base directories have it, not an absolute path).
TRecordsTarget LocalRecordsTarget();

// A PostgreSQL URL: postgresql://[user@][host][:port]/database, with ?host=/folder for a Unix socket
// and the client's connection settings that hold no secret (?sslmode=require&sslrootcert=...). A
// password is refused: it would stand in Cfg.ini or in the process list for anyone to read; the
// server's own client reads it from ~/.pgpass (or PGPASSFILE, PGPASSWORD). Empty with AsError set when
// the URL cannot be used.
std::optional<TRecordsTarget> ParseRecordsUrl(const QString& AsUrl, QString* AsError);

#pragma once

#include "uRecordsTarget.h"

#include <QString>

// A PostgreSQL server of the test's own: a fresh cluster in a folder under /tmp, run as "nobody" when
// the test runs as root (the server refuses root), reached only through a Unix socket in that folder.
class TPostgresServer
{
public:
    TPostgresServer() = default;
    ~TPostgresServer();
    TPostgresServer(const TPostgresServer&) = delete;
    TPostgresServer& operator=(const TPostgresServer&) = delete;

    // Creates the cluster on the first call. False, with Why(), when the server cannot run here.
    bool Start();
    bool Stop();
    QString Why() const { return FsWhy; }

    // The database AsDatabase as the role AsUser sees it; by default the server's own as its owner.
    TRecordsTarget Target(const QString& AsDatabase = QStringLiteral("postgres"),
                          const QString& AsUser = QString()) const;
    QString Url() const;
    // Runs each statement in the database AsDatabase as the server's owner; false, with Why(), on
    // failure.
    bool Exec(const QStringList& AStatements, const QString& AsDatabase = QStringLiteral("postgres"));

private:
    bool Run(const QStringList& ACommand);
    bool Create();

    QString FsFolder;
    QString FsBinDir;
    bool FbRunning = false;
    QString FsWhy;
};

#pragma once

#include <QString>

class QSqlDatabase;

// The records tables and their versions. Version 1: records (one row per operation, unique by id)
// and, in a station's own file, the outbox of records not yet delivered to the line's server, each
// with a copy of its record. Version 2, the station's file only: the outbox names its records by id,
// as the records table holds them already. Version 3, the station's file only: undelivered names the
// records the server refused, with its reason. A server's tables did not change: it stays at
// version 1, so stations with older programs keep delivering to it.
constexpr int StationSchemaVersion = 3;
constexpr int ServerSchemaVersion = 1;

// Brings the open database up to its kind's version (a PostgreSQL server or a station's file), one
// migration after the other, in one transaction that other processes wait for. On a server the tables
// may lie in any schema of the role's search path. A database of a newer
// version is left untouched and refused. False with AsError set on failure.
bool PrepareRecordSchema(QSqlDatabase& ADb, QString* AsError);

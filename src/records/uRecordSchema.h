#pragma once

#include <QString>

class QSqlDatabase;

// The records tables and their versions. Version 1: records (one row per operation, unique by id)
// and, in a station's own file, the outbox of records not yet delivered to the line's server.
constexpr int RecordSchemaVersion = 1;

// Brings the open database up to RecordSchemaVersion, one migration after the other, in one
// transaction that other processes wait for. A database of a newer version is left untouched and
// refused. False with AsError set on failure.
bool PrepareRecordSchema(QSqlDatabase& ADb, QString* AsError);

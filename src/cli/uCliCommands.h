#pragma once

#include <QStringList>

// The commands of the program. Each takes the arguments after its name and answers the exit code
// (TExitCode); a problem that ends it early is thrown as ECliError.
int RunPorts(const QStringList& AArgs);
int RunSearch(const QStringList& AArgs);
int RunRead(const QStringList& AArgs);
int RunWrite(const QStringList& AArgs);
int RunAt(const QStringList& AArgs);
int RunUpgrade(const QStringList& AArgs);
int RunBatch(const QStringList& AArgs);
int RunRecords(const QStringList& AArgs);
int RunFlash(const QStringList& AArgs);

#pragma once

#include "uCliError.h"
#include "uParamProfile.h"
#include "uProvisionRecord.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// One written word: the value read before, the value asked for, and what became of it.
struct TWordResult
{
    QString sWord;
    QString sOld;
    QString sNew;
    // "confirmed", "unchanged", "refused (...)", "not applied (...)", "written, not applied (...)",
    // "sent, unanswered, not applied", "not sent", or "..., not confirmed"
    QString sResult;
};

// What became of one module: who it is, its parameters before and after, and each written word.
struct TUnitReport
{
    int iUnit = 0;
    QString sLink; // the serial port, or the module's IP address
    QString sMac;  // network modules only
    QString sVersion;
    QString sNodeId;
    TParamValues Before;
    TParamValues After;
    TParamValues Wanted; // what a write asked for; empty for a read
    QList<TWordResult> Words;
    TExitCode Code = ecOk;
    QString sError;

    // "ok", "failed", "bad value", "no link" or "no answer".
    QString ResultText() const;
    // Every word of a write with its outcome: those the write got to, and the wanted ones it never
    // reached as not sent, in the order of the parameter words.
    QList<TWordResult> WordOutcomes() const;
    // With the result and the error at the top.
    QJsonObject ToJson() const;
    // The fields under ReportCsvHeader().
    QStringList CsvRow() const;
    // The provisioning record of this unit: a configuration when values were wanted, else a read.
    TProvisionRecord ToRecord() const;
};

// "WORD old -> new result" lines, as the write command prints them.
QStringList WordResultLines(const QList<TWordResult>& AWords);

// The columns of the batch report: identity, result, each word before and after.
QStringList ReportCsvHeader();

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// One word of a configuration: its value before, the value asked for, the value read back and what
// became of it ("confirmed", "unchanged", "refused (...)", ...).
struct TRecordWord
{
    QString sWord;
    QString sBefore;
    QString sWanted;
    QString sAfter;
    QString sOutcome;
};

// What one operation on one module did: who did it where, with which tool, on which module, and with
// what result. A configuration carries its words; a firmware upgrade its image.
struct TProvisionRecord
{
    static inline const QString KindConfig = QStringLiteral("config");
    static inline const QString KindRead = QStringLiteral("read");
    static inline const QString KindUpgrade = QStringLiteral("upgrade");
    static inline const QString ResultOk = QStringLiteral("ok");

    QString sId; // unique across stations, so a delivery can be repeated safely
    QDateTime Time;
    QString sStation;
    QString sOperator;
    QString sTool;
    QString sToolVersion;
    QString sKind;
    QString sLink; // serial port or IP address
    QString sMac;
    QString sNodeId;
    QString sVersion; // the module's firmware version as read
    QString sResult;  // "ok", or what went wrong in a word ("failed", "no answer", ...)
    QString sError;
    QList<TRecordWord> Words;
    QMap<QString, QString> Before;
    QMap<QString, QString> After;
    QString sImageName;
    QString sImageSha256;
    QString sVersionBefore;
    QString sVersionAfter;
    // The fields in which NUL characters were replaced when the record was kept (a database's text
    // holds none).
    QStringList NulReplaced;
    // Why the line's server refused this record, which therefore stays on the station alone; empty
    // for a record the server took or has still to take. Kept beside the record, not in it.
    QString sUndelivered;

    // A record of this station, user and program, stamped now, with a fresh id.
    static TProvisionRecord Started(const QString& AsKind, const QString& AsTool);
    // A firmware upgrade's record: the module, and the image by its file name (without the folder)
    // and the SHA-256 of the file's contents.
    static TProvisionRecord Upgrade(const QString& AsTool, const QString& AsMac, const QString& AsLink,
                                    const QString& AsImageFile, const QString& AsImageSha256);

    bool Passed() const { return sResult == ResultOk; }
    // Replaces each NUL character of every text by U+FFFD and notes the fields in NulReplaced.
    void ReplaceNuls();
    // The parts no query filters by (words, values, image), as one JSON object.
    QJsonObject DetailsJson() const;
    void TakeDetailsJson(const QJsonObject& ADetails);
    QJsonObject ToJson() const;
};

// AsText with each NUL character replaced by U+FFFD.
QString WithoutNuls(const QString& AsText);

// How records store their time: ISO 8601 in UTC with milliseconds, so text order is time order.
QString RecordTimeText(const QDateTime& ATime);

// The hexadecimal SHA-256 of a file's contents; empty when it cannot be read.
QString FileSha256(const QString& AsFileName);

// Records as a table for a spreadsheet, and as a JSON array.
QByteArray RecordsCsv(const QList<TProvisionRecord>& ARecords);
QByteArray RecordsJson(const QList<TProvisionRecord>& ARecords);

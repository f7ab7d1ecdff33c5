/*
 * Builds the records of operations on modules, replaces NUL characters in their texts and writes
 * them out as JSON or CSV. Upgrade starts from Started, which stamps the id, time, station,
 * operator and build version; neither sets a result. DetailsJson and TakeDetailsJson are a pair
 * that share their key names, so a key renamed in one must be renamed in the other. ToJson lays
 * those details beside the plain fields and RecordsJson collects its objects, while RecordsCsv
 * picks its own columns straight from the fields.
 */
#include "uProvisionRecord.h"

#include "uDelimitedText.h"
#include "uFileVersion.h"
#include "uOperatorName.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSysInfo>
#include <QUuid>

namespace {

QJsonObject MapJson(const QMap<QString, QString>& AValues)
{
    QJsonObject object;
    for (auto it = AValues.begin(); it != AValues.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// The reverse of MapJson. A value that is not a JSON string comes back as empty text, but its key
// is kept.
QMap<QString, QString> MapOfJson(const QJsonObject& AObject)
{
    QMap<QString, QString> values;
    for (auto it = AObject.begin(); it != AObject.end(); ++it)
        values.insert(it.key(), it.value().toString());
    return values;
}

} // namespace

QString RecordTimeText(const QDateTime& ATime)
{
    // Converting to UTC first gives times from different zones one common scale: 14:05:09.120 at
    // UTC+2 is written as 12:05:09.120Z.
    return ATime.toUTC().toString(Qt::ISODateWithMs);
}

QString WithoutNuls(const QString& AsText)
{
    // The replacement works on a copy, made only when there is a NUL to replace; other texts are
    // returned as they are. One character takes the place of one, so the length stays the same.
    return AsText.contains(QChar::Null) ? QString(AsText).replace(QChar::Null, QChar::ReplacementCharacter)
                                        : AsText;
}

// Works in place through pointers to the fields. A second run finds no NUL and so adds nothing,
// and names already in NulReplaced stay there.
void TProvisionRecord::ReplaceNuls()
{
    // Notes a field once however many of its texts were changed: NULs in three different words
    // still give a single "words" entry.
    const auto clean = [this](QString& AsText, const QString& AsField) {
        if (!AsText.contains(QChar::Null))
            return;
        AsText = WithoutNuls(AsText);
        if (!NulReplaced.contains(AsField))
            NulReplaced << AsField;
    };
    // The names are those recorded in NulReplaced, and they are flat: the image's hash is
    // "image_sha256" here, though DetailsJson nests it as "sha256" under "image". A text field
    // added to the record is cleaned only if it is listed here too.
    for (auto [text, field] :
         std::initializer_list<std::pair<QString*, const char*>>{{&sId, "id"},
                                                                 {&sStation, "station"},
                                                                 {&sOperator, "operator"},
                                                                 {&sTool, "tool"},
                                                                 {&sToolVersion, "tool_version"},
                                                                 {&sKind, "kind"},
                                                                 {&sLink, "link"},
                                                                 {&sMac, "mac"},
                                                                 {&sNodeId, "node_id"},
                                                                 {&sVersion, "version"},
                                                                 {&sResult, "result"},
                                                                 {&sError, "error"},
                                                                 {&sImageName, "image"},
                                                                 {&sImageSha256, "image_sha256"},
                                                                 {&sVersionBefore, "version_before"},
                                                                 {&sVersionAfter, "version_after"}})
        clean(*text, QLatin1String(field));
    for (TRecordWord& word : Words)
        for (QString* text : {&word.sWord, &word.sBefore, &word.sWanted, &word.sAfter, &word.sOutcome})
            clean(*text, QStringLiteral("words"));
    // Keys may hold a NUL as well, and a key cannot be changed inside a QMap, so each map is
    // rebuilt from cleaned copies and then replaced.
    for (auto [values, field] : {std::pair{&Before, "before"}, std::pair{&After, "after"}}) {
        QMap<QString, QString> cleaned;
        for (auto it = values->cbegin(); it != values->cend(); ++it) {
            QString key = it.key();
            QString value = it.value();
            clean(key, QLatin1String(field));
            clean(value, QLatin1String(field));
            cleaned.insert(key, value);
        }
        *values = cleaned;
    }
}

// Link, module, versions and result stay empty, so Passed() is false until the result is set to
// "ok".
TProvisionRecord TProvisionRecord::Started(const QString& AsKind, const QString& AsTool)
{
    TProvisionRecord record;
    record.sId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    record.Time = QDateTime::currentDateTimeUtc();
    record.sStation = QSysInfo::machineHostName();
    record.sOperator = OperatorName();
    record.sTool = AsTool;
    record.sToolVersion = GetBuildVersionText();
    record.sKind = AsKind;
    return record;
}

// The hash is taken as given, not computed from the file. The versions before and after and the
// result are left empty for the caller to set.
TProvisionRecord TProvisionRecord::Upgrade(const QString& AsTool, const QString& AsMac, const QString& AsLink,
                                           const QString& AsImageFile, const QString& AsImageSha256)
{
    TProvisionRecord record = Started(KindUpgrade, AsTool);
    record.sMac = AsMac;
    record.sLink = AsLink;
    record.sImageName = QFileInfo(AsImageFile).fileName();
    record.sImageSha256 = AsImageSha256;
    return record;
}

// Empty parts are left out altogether, and TakeDetailsJson reads a missing key back as an empty
// part.
QJsonObject TProvisionRecord::DetailsJson() const
{
    QJsonObject details;
    if (!Words.isEmpty()) {
        QJsonArray words;
        for (const TRecordWord& word : Words)
            words.append(QJsonObject{{"word", word.sWord},
                                     {"before", word.sBefore},
                                     {"wanted", word.sWanted},
                                     {"after", word.sAfter},
                                     {"outcome", word.sOutcome}});
        details.insert("words", words);
    }
    if (!Before.isEmpty())
        details.insert("before", MapJson(Before));
    if (!After.isEmpty())
        details.insert("after", MapJson(After));
    if (!NulReplaced.isEmpty())
        details.insert("nul_replaced", QJsonArray::fromStringList(NulReplaced));
    // The kind decides here, not the contents: an upgrade gets its image object even when all four
    // texts are empty, and a record of another kind gets none even if they are filled.
    if (sKind == KindUpgrade)
        details.insert("image", QJsonObject{{"name", sImageName},
                                            {"sha256", sImageSha256},
                                            {"version_before", sVersionBefore},
                                            {"version_after", sVersionAfter}});
    return details;
}

// Overwrites every detail field, so nothing from an earlier use of the record survives: a missing
// key leaves its list, map or text empty. The plain fields, such as kind and result, are not
// touched, and the image is read without looking at the kind.
void TProvisionRecord::TakeDetailsJson(const QJsonObject& ADetails)
{
    Words.clear();
    for (const QJsonValue& value : ADetails.value("words").toArray()) {
        const QJsonObject word = value.toObject();
        Words.append({word.value("word").toString(), word.value("before").toString(),
                      word.value("wanted").toString(), word.value("after").toString(),
                      word.value("outcome").toString()});
    }
    Before = MapOfJson(ADetails.value("before").toObject());
    After = MapOfJson(ADetails.value("after").toObject());
    NulReplaced.clear();
    for (const QJsonValue& value : ADetails.value("nul_replaced").toArray())
        NulReplaced << value.toString();
    const QJsonObject image = ADetails.value("image").toObject();
    sImageName = image.value("name").toString();
    sImageSha256 = image.value("sha256").toString();
    sVersionBefore = image.value("version_before").toString();
    sVersionAfter = image.value("version_after").toString();
}

QJsonObject TProvisionRecord::ToJson() const
{
    QJsonObject json{
        {"id", sId},      {"time", RecordTimeText(Time)}, {"station", sStation}, {"operator", sOperator},
        {"tool", sTool},  {"tool_version", sToolVersion}, {"kind", sKind},       {"link", sLink},
        {"mac", sMac},    {"node_id", sNodeId},           {"version", sVersion}, {"result", sResult},
        {"error", sError}};
    // The details go in at the top level, where insert replaces a value already under the same
    // key. A new detail key must therefore differ from the plain names above, such as "version" or
    // "error".
    const QJsonObject details = DetailsJson();
    for (auto it = details.begin(); it != details.end(); ++it)
        json.insert(it.key(), it.value());
    // Added here and not in DetailsJson, since the refusal belongs to the delivery and not to the
    // details.
    if (!sUndelivered.isEmpty())
        json.insert("undelivered", sUndelivered);
    return json;
}

QString FileSha256(const QString& AsFileName)
{
    QFile file(AsFileName);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The hash reads the open file through to its end, and a read that fails on the way also gives
    // empty text, not the hash of a part. An empty file still has a hash of 64 digits, so it can
    // be told from an unreadable one.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

QByteArray RecordsCsv(const QList<TProvisionRecord>& ARecords)
{
    // Header and row are matched by position alone: a column added, moved or removed here needs
    // the same change in the row below. With no records the table is this header line alone.
    const QStringList header{"time",           "station",       "operator", "tool",       "tool_version",
                             "kind",           "link",          "mac",      "node_id",    "version",
                             "result",         "error",         "words",    "image",      "image_sha256",
                             "version_before", "version_after", "id",       "undelivered"};
    QString text = ComposeCommaText(header) + QLatin1Char('\n');
    for (const TProvisionRecord& record : ARecords) {
        QStringList words;
        // A word S1 changed from 5 to 7 reads "S1 5 -> 7 confirmed", and several words share one
        // cell, parted by "; ". The value read back is not shown. Passing all four texts in one
        // arg call keeps a "%1" inside a value from being taken for a placeholder.
        for (const TRecordWord& word : record.Words)
            words << QStringLiteral("%1 %2 -> %3 %4")
                         .arg(word.sWord, word.sBefore, word.sWanted, word.sOutcome);
        const QStringList row{RecordTimeText(record.Time),
                              record.sStation,
                              record.sOperator,
                              record.sTool,
                              record.sToolVersion,
                              record.sKind,
                              record.sLink,
                              record.sMac,
                              record.sNodeId,
                              record.sVersion,
                              record.sResult,
                              record.sError,
                              words.join(QStringLiteral("; ")),
                              QFileInfo(record.sImageName).fileName(),
                              record.sImageSha256,
                              record.sVersionBefore,
                              record.sVersionAfter,
                              record.sId,
                              record.sUndelivered};
        text += ComposeCommaText(row) + QLatin1Char('\n');
    }
    return text.toUtf8();
}

// Gives an array even for no records, so a reader can always expect a list.
QByteArray RecordsJson(const QList<TProvisionRecord>& ARecords)
{
    QJsonArray rows;
    for (const TProvisionRecord& record : ARecords)
        rows.append(record.ToJson());
    return QJsonDocument(rows).toJson(QJsonDocument::Indented);
}

#pragma once

#include "uOrder.h"
#include "uProvisionRecord.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

class TDevice;
class TRecordWriter;

// Turns the window's one-key set and parameter query into provisioning records: an operation is
// begun with the words it sends, each answer (or time-out) is noted as the transport reports it, and
// the record is written once every word has its outcome. Firmware upgrades are recorded when they
// have ended.
class TWindowRecorder
{
public:
    // The serial port or the network address a device is reached through.
    using TLinkOf = std::function<QString(const TDevice&)>;

    // Without AWriter the records are kept nowhere (a simulation of the window's runs).
    TWindowRecorder(std::unique_ptr<TRecordWriter> AWriter, TLinkOf ALinkOf);
    ~TWindowRecorder();

    // AWords: the words set, in order, each with its value; ending with the restart word.
    void BeginSet(const TDevice& ADevice, const QList<QPair<QString, QString>>& AWords);
    void BeginQuery(const TDevice& ADevice, const QStringList& AWords);
    // AsValue: the answered value of a query, or the refusal text when known.
    void Outcome(const TDevice& ADevice, const QString& AsWord, TOrderStatus AStatus, const QString& AsValue);
    // Ends the module's operation before every word has its outcome: each word still awaited gets
    // AsOutcome ("not sent", "not confirmed"), and the record AsOutcome as its result unless a word
    // went wrong before.
    void EndUnsettled(const TDevice& ADevice, const QString& AsOutcome);
    // An upgrade that has ended, of the module at AsLink (its port or address) with the image file
    // AsImageFile. AsVersionBefore: as the module last reported it, or empty; AsError: why it failed.
    void Upgraded(const QString& AsMac, const QString& AsLink, const QString& AsImageFile,
                  const QString& AsVersionBefore, bool ASucceeded, const QString& AsError);

    TRecordWriter& Writer() { return *FWriter; }

private:
    struct TPending
    {
        TProvisionRecord Record;
        QSet<QString> Waiting;
    };
    void Begin(const TDevice& ADevice, const QString& AsKind, const QStringList& AWords);
    void Write(const TProvisionRecord& ARecord);

    std::unique_ptr<TRecordWriter> FWriter;
    TLinkOf FLinkOf;
    QHash<const TDevice*, TPending> FPending;
};

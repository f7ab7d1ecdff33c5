#include "uWindowRecorder.h"

#include "uDevice.h"
#include "uRecordWriter.h"

namespace {

const QString ToolName = QStringLiteral("Velmar_Tarvo_P");

} // namespace

TWindowRecorder::TWindowRecorder(std::unique_ptr<TRecordWriter> AWriter, TLinkOf ALinkOf)
    : FWriter(std::move(AWriter))
    , FLinkOf(std::move(ALinkOf))
{}

TWindowRecorder::~TWindowRecorder() = default;

void TWindowRecorder::Begin(const TDevice& ADevice, const QString& AsKind, const QStringList& AWords)
{
    // An operation begun again before the last one ended replaces it: its answers can no longer be
    // told apart.
    TPending& pending = FPending[&ADevice];
    pending.Record = TProvisionRecord::Started(AsKind, ToolName);
    pending.Record.sLink = FLinkOf(ADevice);
    pending.Record.sMac = ADevice.DsMac();
    pending.Record.sVersion = ADevice.DsVer();
    pending.Record.sResult = TProvisionRecord::ResultOk;
    pending.Waiting = QSet<QString>(AWords.begin(), AWords.end());
}

void TWindowRecorder::BeginSet(const TDevice& ADevice, const QList<QPair<QString, QString>>& AWords)
{
    QStringList words;
    for (const auto& [word, value] : AWords)
        words << word;
    Begin(ADevice, TProvisionRecord::KindConfig, words);
    // The last word, the restart, gets no row of its own, yet it stays among the awaited words, so
    // the record still waits for its outcome.
    for (const auto& [word, value] : AWords)
        if (word != words.last())
            FPending[&ADevice].Record.Words.append({word, QString(), value, QString(), QString()});
}

void TWindowRecorder::BeginQuery(const TDevice& ADevice, const QStringList& AWords)
{
    Begin(ADevice, TProvisionRecord::KindRead, AWords);
}

void TWindowRecorder::Outcome(const TDevice& ADevice, const QString& AsWord, TOrderStatus AStatus,
                              const QString& AsValue)
{
    const auto found = FPending.find(&ADevice);
    if (found == FPending.end() || !found->Waiting.remove(AsWord))
        return;
    TProvisionRecord& record = found->Record;
    QString outcome = QStringLiteral("set");
    if (AStatus == osFailure) {
        outcome = AsValue.isEmpty() ? QStringLiteral("refused") : QStringLiteral("refused (%1)").arg(AsValue);
        record.sResult = QStringLiteral("failed");
        record.sError += QStringLiteral("AT+%1 refused; ").arg(AsWord);
    } else if (AStatus == osNotConfirmed) {
        outcome = QStringLiteral("not confirmed");
        record.sResult = outcome;
        record.sError += QStringLiteral("AT+%1 not confirmed; ").arg(AsWord);
    } else if (AStatus != osSuccess) {
        outcome = QStringLiteral("no answer");
        record.sResult = QStringLiteral("no answer");
        record.sError += QStringLiteral("no answer to AT+%1; ").arg(AsWord);
    } else if (record.sKind == TProvisionRecord::KindRead) {
        record.Before.insert(AsWord, AsValue);
    }
    for (TRecordWord& word : record.Words)
        if (word.sWord == AsWord)
            word.sOutcome = outcome;
    // After a refusal or a time-out the transport drops the rest of the queue: no more outcomes come.
    if (AStatus != osSuccess) {
        for (TRecordWord& word : record.Words)
            if (found->Waiting.contains(word.sWord))
                word.sOutcome = QStringLiteral("not sent");
        found->Waiting.clear();
    }
    if (!found->Waiting.isEmpty())
        return;
    record.sError.chop(2);
    Write(record);
    FPending.erase(found);
}

void TWindowRecorder::EndUnsettled(const TDevice& ADevice, const QString& AsOutcome)
{
    const auto found = FPending.find(&ADevice);
    if (found == FPending.end())
        return;
    TProvisionRecord& record = found->Record;
    if (record.sResult == TProvisionRecord::ResultOk)
        record.sResult = AsOutcome;
    QStringList unsettled(found->Waiting.begin(), found->Waiting.end());
    unsettled.sort();
    for (const QString& word : unsettled)
        record.sError += QStringLiteral("AT+%1 %2; ").arg(word, AsOutcome);
    for (TRecordWord& word : record.Words)
        if (found->Waiting.contains(word.sWord))
            word.sOutcome = AsOutcome;
    record.sError.chop(2);
    Write(record);
    FPending.erase(found);
}

void TWindowRecorder::Upgraded(const QString& AsMac, const QString& AsLink, const QString& AsImageFile,
                               const QString& AsVersionBefore, bool ASucceeded, const QString& AsError)
{
    TProvisionRecord record =
        TProvisionRecord::Upgrade(ToolName, AsMac, AsLink, AsImageFile, FileSha256(AsImageFile));
    record.sVersion = AsVersionBefore;
    record.sVersionBefore = AsVersionBefore;
    record.sResult = ASucceeded ? TProvisionRecord::ResultOk : QStringLiteral("failed");
    record.sError = ASucceeded ? QString() : AsError;
    Write(record);
}

void TWindowRecorder::Write(const TProvisionRecord& ARecord)
{
    if (FWriter)
        FWriter->Write(ARecord);
}

/*
 * Drives one module through a whole provisioning pass: handshake, first read, writing, restart,
 * second handshake, read-back and leaving config mode. Each step starts one asynchronous session
 * operation, and its callback either starts the next step or ends the job through Finish, which
 * hands over to Left and the Finished signal. FReport gathers values and row results on the way,
 * and a row with an empty sResult is still undecided. FStage must be moved on before the operation
 * it describes, because both an interrupt and the wording of undecided rows depend on it.
 */
#include "uProvisionJob.h"

#include "uParamRules.h"

namespace {

const QString VersionWord = QStringLiteral("VER");
const QString NodeIdWord = QStringLiteral("NID");

// Values compare in the module's own form, so "trans" and "TRANS" or "020" and "20" are the same.
QString Normal(const QString& AsWord, const QString& AsValue)
{
    // Text for which CheckParamValue gives no normal form is returned unchanged, so it can still
    // be compared.
    return CheckParamValue(AsWord, AsValue, nullptr).value_or(AsValue);
}

} // namespace

// Targets have to arrive in the module's normal form: later comparisons normalise only what the
// module reports.
TProvisionJob::TProvisionJob(TModuleSession& ASession, const TParamValues& ATargets, bool AbWriteAll,
                             QObject* AParent)
    : QObject(AParent)
    , FSession(ASession)
    , FTargets(ATargets)
    , FbWriteAll(AbWriteAll)
{
    FReport.Wanted = ATargets;
}

void TProvisionJob::Progress(const QString& AsStep)
{
    if (FProgress)
        FProgress(AsStep);
}

void TProvisionJob::Start()
{
    Progress(QStringLiteral("entering config mode"));
    // One attempt only: when it fails, Entered goes on to the other speeds instead of repeating it
    // at this one.
    FSession.EnterConfig(1, [this](THandshakeEnd AEnd) { Entered(AEnd); });
}

void TProvisionJob::Entered(THandshakeEnd AEnd)
{
    // An answer to "+++" proves the speed is right, so no search follows. The "a" has gone out, so
    // the session counts the module as possibly in config mode and Finish has it taken out again.
    if (AEnd == THandshakeEnd::NoConfirm) {
        Finish(ecNoAnswer, QStringLiteral("the module answered \"a\" to \"+++\", but not \"+OK\" to \"a\""));
        return;
    }
    if (!TakesAtText(AEnd)) {
        // A module whose serial settings were changed answers at its new speed only; one that
        // answered here, even in pieces, is at the right one.
        FSession.FindBaud([this](quint32 ABaud) {
            // ABaud is 0 when no other speed was answered, and at once for a network module; the
            // error then carries no hint.
            const QString hint =
                ABaud ? QStringLiteral("; the module answers at %1 baud: run again with --baud %1").arg(ABaud)
                      : QString();
            Finish(ecNoAnswer, QStringLiteral("no answer to the config-mode handshake (\"+++\")") + hint);
        });
        return;
    }
    Progress(QStringLiteral("reading"));
    // The version and node id travel in the same batch as the parameters, and TakeValues sorts
    // them out by word. The read-back asks for the parameters alone.
    FSession.Query(QStringList{VersionWord, NodeIdWord} + ParamWords(),
                   [this](const TModuleSession::TAnswers& AAnswers) { ReadBefore(AAnswers); });
}

// Stores the values that were read and returns true only if no word was refused or timed out.
// Otherwise it leaves the code and error in FReport for the caller to pass to Finish. Refusals are
// collected first, so that one message names them all.
bool TProvisionJob::TakeValues(const TModuleSession::TAnswers& AAnswers, TParamValues& AValues)
{
    QStringList refused;
    for (const TModuleSession::TAnswer& answer : AAnswers) {
        // A time-out ends the batch, so the answers after this one hold nothing to store. Values
        // taken before it stay in AValues.
        if (answer.Status == osRequestTimedOut) {
            FReport.Code = ecNoAnswer;
            FReport.sError = QStringLiteral("no answer to AT+%1").arg(answer.sWord);
            return false;
        }
        if (answer.Status == osFailure)
            refused << QStringLiteral("AT+%1 (answered \"%2\")").arg(answer.sWord, answer.sValue);
        else if (answer.Status == osSuccess && answer.sWord == VersionWord)
            FReport.sVersion = answer.sValue;
        else if (answer.Status == osSuccess && answer.sWord == NodeIdWord)
            FReport.sNodeId = answer.sValue;
        else if (answer.Status == osSuccess)
            AValues[answer.sWord] = answer.sValue;
    }
    if (refused.isEmpty())
        return true;
    FReport.Code = ecFailed;
    FReport.sError = QStringLiteral("the module refused ") + refused.join(QStringLiteral(", "));
    return false;
}

void TProvisionJob::ReadBefore(const TModuleSession::TAnswers& AAnswers)
{
    if (!TakeValues(AAnswers, FReport.Before)) {
        Finish(FReport.Code, FReport.sError);
        return;
    }
    // Without targets the job is a plain read: nothing is written and the module is not restarted.
    if (FTargets.isEmpty()) {
        Finish(ecOk);
        return;
    }
    TModuleSession::TWordValues changes;
    // Rows and writes follow the order of ParamWords(), not that of the targets.
    for (const QString& word : ParamWords()) {
        if (!FTargets.contains(word))
            continue;
        const QString old = FReport.Before.value(word);
        const QString wanted = FTargets[word];
        // With a target of "20", a module reporting "020" counts as unchanged and the word is not
        // sent. FbWriteAll skips this comparison and sends it anyway.
        if (!FbWriteAll && Normal(word, old) == wanted) {
            FReport.Words.append({word, old, wanted, QStringLiteral("unchanged")});
            continue;
        }
        // The empty result marks the row as open; a refusal, the read-back or Finish fills it in.
        FReport.Words.append({word, old, wanted, QString()});
        changes.append({word, wanted});
    }
    // Nothing was sent, so the first read still holds and serves as the read-back too, without a
    // restart.
    if (changes.isEmpty()) {
        FReport.After = FReport.Before;
        Finish(ecOk);
        return;
    }
    Progress(QStringLiteral("writing %1 value(s)").arg(changes.size()));
    FStage = TStage::Writing;
    FSession.Set(changes, [this](const TModuleSession::TAnswers& AAnswers) { Written(AAnswers); });
}

void TProvisionJob::Written(const TModuleSession::TAnswers& AAnswers)
{
    // Kept before any exit below, since Finish words the open rows from these answers while the
    // stage is still Writing.
    FSetAnswers = AAnswers;
    bool anyAccepted = false;
    for (const TModuleSession::TAnswer& answer : AAnswers) {
        // Only refusals are settled here. An accepted value stays open, because acceptance does
        // not show that it was applied.
        for (TWordResult& word : FReport.Words)
            if (word.sWord == answer.sWord && answer.Status == osFailure)
                word.sResult = QStringLiteral("refused (%1)").arg(answer.sValue);
        anyAccepted |= answer.Status == osSuccess;
        if (answer.Status == osRequestTimedOut) {
            // Ending here skips the restart, so values accepted earlier in the batch are reported
            // as written but not applied.
            Finish(ecNoAnswer, QStringLiteral("no answer to AT+%1=...").arg(answer.sWord));
            return;
        }
    }
    // One accepted value is enough to go on. If one of three is refused, the restart still applies
    // the other two, and the refused row later makes the job end with ecFailed.
    if (!anyAccepted) {
        Finish(ecFailed, QStringLiteral("the module refused every value"));
        return;
    }
    Progress(QStringLiteral("restarting"));
    FStage = TStage::Restarting;
    FSession.Restart([this](const TModuleSession::TAnswer& AAnswer) { Restarted(AAnswer); });
}

void TProvisionJob::Restarted(const TModuleSession::TAnswer& AAnswer)
{
    const bool ok = AAnswer.Status == osSuccess;
    if (AAnswer.Status == osFailure) {
        // It did not restart: what was written is not applied, and it is still in config mode.
        FsRestartRefusal = AAnswer.sValue.trimmed();
        // FsRestartRefusal has to be set by now: Finish uses it to word the rows still open.
        Finish(ecFailed,
               QStringLiteral("the module refused the restart (AT+Z answered \"%1\")").arg(FsRestartRefusal));
        return;
    }
    // With the line gone, another handshake could not succeed. Finish replaces this text with the
    // reason for the loss.
    if (!ok && !FSession.LinkLoss().isEmpty()) {
        Finish(ecNoAnswer, QStringLiteral("no answer to the restart (AT+Z)"));
        return;
    }
    // AT+Z is never sent twice: whether a restart that went unanswered happened is found by
    // observing the module, which answers the handshake whether it restarted or stayed in config
    // mode; either way it is taken out of config mode again at the end.
    FbRestartUnconfirmed = !ok;
    FStage = TStage::Confirming;
    // A module with new serial settings answers on them after its restart.
    for (const TWordResult& word : FReport.Words)
        if (word.sWord == QLatin1String("UART") && word.sResult.isEmpty())
            FSession.FollowUart(word.sNew);
    Progress(QStringLiteral("entering config mode after the restart"));
    FSession.ReturnAfterRestart([this](bool AbOk) { Returned(AbOk); });
}

void TProvisionJob::Returned(bool AbOk)
{
    if (!AbOk) {
        Finish(ecNoAnswer, FbRestartUnconfirmed
                               ? QStringLiteral("no answer to the restart (AT+Z), nor to the config-mode "
                                                "handshake after it")
                               : QStringLiteral("no answer to the config-mode handshake after the restart"));
        return;
    }
    Progress(QStringLiteral("reading back"));
    FSession.Query(ParamWords(), [this](const TModuleSession::TAnswers& AAnswers) { ReadAfter(AAnswers); });
}

void TProvisionJob::ReadAfter(const TModuleSession::TAnswers& AAnswers)
{
    // Even an incomplete read-back leaves its values in After, so the rows below are judged by
    // what did arrive.
    const bool complete = TakeValues(AAnswers, FReport.After);
    bool allConfirmed = true;
    for (TWordResult& word : FReport.Words) {
        // Rows settled earlier are either unchanged, which counts as success, or refused, which
        // does not.
        if (!word.sResult.isEmpty()) {
            allConfirmed &= word.sResult == QLatin1String("unchanged");
            continue;
        }
        const QString now = FReport.After.value(word.sWord);
        // The word was refused or not reached in the read-back, so its value is unknown rather
        // than wrong.
        if (!FReport.After.contains(word.sWord)) {
            word.sResult = QStringLiteral("not confirmed");
            allConfirmed = false;
        } else if (Normal(word.sWord, now) == word.sNew && FbRestartUnconfirmed) {
            // The module reports a value set before a restart as well: applied only if it restarted.
            word.sResult = QStringLiteral("written, restart unanswered, not confirmed");
            allConfirmed = false;
        } else if (Normal(word.sWord, now) == word.sNew) {
            word.sResult = QStringLiteral("confirmed");
        } else {
            word.sResult = QStringLiteral("not applied (module reports %1)").arg(now);
            allConfirmed = false;
        }
    }
    if (!complete)
        Finish(FReport.Code, FReport.sError);
    else if (allConfirmed)
        Finish(ecOk);
    else if (FbRestartUnconfirmed)
        Finish(ecNoAnswer, QStringLiteral("no answer to the restart (AT+Z): the values are not confirmed"));
    else
        Finish(ecFailed, QStringLiteral("not every value was confirmed"));
}

// The first interrupt stops the running operation and still takes the module out of config mode; a
// second one during that gives up waiting; after Done it does nothing.
void TProvisionJob::Interrupt(int ASignal)
{
    if (FStage == TStage::Done)
        return;
    if (FStage == TStage::Leaving) {
        // Asked again while the module is taken out of config mode: the user will not wait.
        FSession.Cancel();
        Left(false, QStringLiteral("interrupted while leaving it"));
        return;
    }
    // Cancel also drops callbacks already handed on, so no earlier step can resume the job after
    // this point.
    const TModuleSession::TAnswers answers = FSession.Cancel();
    if (FStage == TStage::Writing)
        FSetAnswers = answers;
    const QString when =
        FStage == TStage::Writing ? QStringLiteral(" before the restart: nothing was applied") : QString();
    Finish(ExitCodeOfSignal(ASignal), QStringLiteral("interrupted") + when);
}

// Gives the wording for a row still open when the job ends, and must run while FStage still names
// the stage that was cut short. If the first of three sets succeeds and the second times out, the
// rows read "written, not applied (no restart)", "sent, unanswered, not applied" and "not sent".
QString TProvisionJob::UnfinishedOutcome(const QString& AsWord) const
{
    switch (FStage) {
    case TStage::Writing: {
        TModuleSession::TAnswer set;
        for (const TModuleSession::TAnswer& answer : FSetAnswers)
            if (answer.sWord == AsWord)
                set = answer;
        switch (set.Status) {
        case osSuccess:
            return QStringLiteral("written, not applied (no restart)");
        case osFailure:
            return QStringLiteral("refused (%1)").arg(set.sValue);
        // An interrupt leaves osWaitResult on an order under way, where a silent module leaves
        // osRequestTimedOut.
        case osWaitResult:
        case osRequestTimedOut:
            return QStringLiteral("sent, unanswered, not applied");
        default:
            return QStringLiteral("not sent");
        }
    }
    case TStage::Restarting:
        if (!FsRestartRefusal.isEmpty())
            return QStringLiteral("written, not applied (restart refused: %1)").arg(FsRestartRefusal);
        return QStringLiteral("written, restart unanswered, not confirmed");
    default:
        return QStringLiteral("written and applied, not confirmed");
    }
}

void TProvisionJob::Finish(TExitCode ACode, const QString& AsError)
{
    // Open rows are settled before FStage becomes Leaving, which would lose the stage their
    // wording depends on.
    for (TWordResult& word : FReport.Words)
        if (word.sResult.isEmpty())
            word.sResult = UnfinishedOutcome(word.sWord);
    FStage = TStage::Leaving;
    FReport.Code = ACode;
    // A lost port explains a missing answer better than the step that noticed it, so it replaces
    // the text, but only for ecNoAnswer.
    FReport.sError = ACode == ecNoAnswer && !FSession.LinkLoss().isEmpty() ? FSession.LinkLoss() : AsError;
    // Taken into config mode by this job, the module leaves it again, however the job ends. Out of
    // config mode nothing is sent: the text would go out over the air.
    FSession.LeaveConfig([this](bool AbLeft) { Left(AbLeft, FSession.ConfigLeftWhy()); });
}

void TProvisionJob::Left(bool AbLeft, const QString& AsWhy)
{
    // Lets the job end only once, so Finished is not emitted a second time.
    if (FStage != TStage::Leaving)
        return;
    FStage = TStage::Done;
    if (!AbLeft) {
        const QString left = QStringLiteral("the module may be left in config mode (%1)").arg(AsWhy);
        // Only a success is downgraded; an earlier failure keeps its code and gets this text
        // appended after "; ".
        if (FReport.Code == ecOk)
            FReport.Code = ecNoAnswer;
        FReport.sError = FReport.sError.isEmpty() ? left : FReport.sError + QStringLiteral("; ") + left;
    }
    emit Finished();
}

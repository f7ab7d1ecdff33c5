/*
 * Takes one module through an upgrade and turns its end into a report. Start creates an attempt on
 * the shared server and a one-second timer drives its waits; the attempt's end leads, by way of an
 * optional reading of the version, to Finish. Failed starts and early stops go to Finish as well,
 * which hands the outcome over once. UpgradeOutcome builds the report row, the JSON and the record
 * from the same values, also for callers without a unit.
 */
#include "uFleetUpgrade.h"

#include "uRenovaSvr.h"
#include "uUpgradeAttempt.h"
#include "uVersionCheck.h"

#include <QMutex>
#include <QTimer>

namespace {

const QString PassedResult = QStringLiteral("ok");
const QString FailedResult = QStringLiteral("failed");

// Which steps a fleet's progress shows: each step once, and every failure, not the count-down of
// each second nor another module's request. Asked on the server's threads.
class TStepFilter
{
public:
    bool Shows(int AIndex, TRenovaAttempt::TStepNews ANews)
    {
        if (ANews == TRenovaAttempt::TStepNews::OtherMac)
            return false;
        QMutexLocker lock(&FLock);
        // A repeat of the step last shown is dropped unless it is a failure: after step 1 has been
        // shown, more news of step 1 stays silent, a failure in step 1 still shows, and so does
        // step 2.
        if (AIndex == FiShownStep && !TRenovaAttempt::IsFailure(ANews))
            return false;
        FiShownStep = AIndex;
        return true;
    }

private:
    QMutex FLock;
    int FiShownStep = -1;
};

class TUpgradeUnit : public TFleetUnit
{
public:
    TUpgradeUnit(int AiUnit, const TUpgradeTarget& ATarget, const TUpgradePlan& APlan)
        : FiUnit(AiUnit)
        , FTarget(ATarget)
        , FPlan(APlan)
    {
        FCountDown.setInterval(1000);
    }

    void Start(TFinished AFinished) override
    {
        FFinished = std::move(AFinished);
        // Called on the server's threads, so it touches only the locked filter and members that do
        // not change; OnStep has to cope with being called there.
        auto step = [this](int AIndex, TRenovaAttempt::TStepNews ANews, const QString& AsCaption) {
            if (FPlan.OnStep && FStepFilter.Shows(AIndex, ANews))
                FPlan.OnStep(FiUnit, FTarget.sIp, AsCaption);
        };
        FAttempt =
            std::make_unique<TUpgradeAttempt>(FPlan.Server, FPlan.iWaitSeconds, &FHome, step,
                                              [this](const TUpgradeAttempt::TEnd& AEnd) { Ended(AEnd); });
        FAttempt->SetNoChkMac(FPlan.bNoChkMac);
        FAttempt->SetImage(FPlan.Image);
        // The server stops when its last attempt has gone; a later unit opens it again.
        QString why;
        if (!FPlan.Server->GetbServerActive() && !FPlan.Server->StartServer(&why)) {
            FinishLater(QStringLiteral("the upgrade server cannot start: ") + why.simplified());
            return;
        }
        if (!FAttempt->StartUp(FPlan.sFileName, FTarget.sMac, FTarget.sIp, FTarget.sLocalIp,
                               FTarget.iBindingIndex)) {
            FinishLater(QStringLiteral("the upgrade could not start (is %1 given twice?)").arg(FTarget.sIp));
            return;
        }
        // The bare pointer holds because timer and attempt are both members: they go together,
        // with no event handled in between.
        QObject::connect(&FCountDown, &QTimer::timeout,
                         [attempt = FAttempt.get()] { attempt->TimerGlbTimer(); });
        FCountDown.start();
    }

    void Stop(int) override
    {
        // Nothing to stop before Start or after the report; during a transfer the request is
        // ignored and the unit ends through Ended.
        if (!FAttempt || FAttempt->Transferring() || !FFinished)
            return;
        FCountDown.stop();
        // The attempt is disabled before the report, since the runner lets go of the unit soon
        // after it.
        FAttempt->SetbEnable(false);
        Finish(QStringLiteral("stopped"), QStringLiteral("stopped before the transfer"));
    }

private:
    void Ended(const TUpgradeAttempt::TEnd& AEnd)
    {
        FCountDown.stop();
        if (!AEnd.bSucceeded) {
            Finish(FailedResult, AEnd.sFailedStep);
            return;
        }
        // Without a check, the attempt's success alone decides, and the version after the upgrade
        // stays empty.
        if (!FPlan.VersionCheck) {
            Finish(PassedResult, QString());
            return;
        }
        FPlan.VersionCheck->Read(FTarget.sMac, [this](const QString& AsVersion) { Verified(AsVersion); });
    }

    void Verified(const QString& AsVersion)
    {
        // An empty text means that the version is as expected; otherwise the same text becomes the
        // error of a failed result, and the version read is reported either way.
        const QString mismatch = FPlan.VersionCheck->Mismatch(AsVersion);
        Finish(mismatch.isEmpty() ? PassedResult : FailedResult, mismatch, AsVersion);
    }

    // Reports from the event loop, after Start has returned, so that the runner is not entered
    // again while it is still starting units. With FHome as context, the call is dropped if the
    // unit goes first.
    void FinishLater(const QString& AsError)
    {
        QTimer::singleShot(0, &FHome, [this, AsError] { Finish(FailedResult, AsError); });
    }

    void Finish(const QString& AsResult, const QString& AsError, const QString& AsVersion = QString())
    {
        // Once only: a stopped unit's attempt may still report its end.
        if (auto finished = std::exchange(FFinished, {}))
            finished(UpgradeOutcome(FiUnit, FTarget, FPlan, AsResult, AsError, AsVersion));
    }

    const int FiUnit;
    const TUpgradeTarget FTarget;
    // The copy shares ownership of the server, but VersionCheck is a plain pointer and must
    // outlive the unit.
    const TUpgradePlan FPlan;
    QObject FHome;
    QTimer FCountDown;
    TFinished FFinished;
    TStepFilter FStepFilter;
    // Last, so that it goes first: the server's threads stop calling it before the rest goes.
    std::unique_ptr<TUpgradeAttempt> FAttempt;
};

} // namespace

std::unique_ptr<TFleetUnit> MakeUpgradeUnit(int AiUnit, const TUpgradeTarget& ATarget,
                                            const TUpgradePlan& APlan)
{
    return std::make_unique<TUpgradeUnit>(AiUnit, ATarget, APlan);
}

QStringList UpgradeCsvHeader()
{
    return {"unit", "link", "mac", "result", "error", "version"};
}

TFleetOutcome UpgradeOutcome(int AiUnit, const TUpgradeTarget& ATarget, const TUpgradePlan& APlan,
                             const QString& AsResult, const QString& AsError, const QString& AsVersion)
{
    TFleetOutcome outcome;
    outcome.iUnit = AiUnit;
    outcome.sKey = ATarget.sMac;
    outcome.sLink = ATarget.sIp;
    // "stopped" counts as not passed, just like "failed".
    outcome.bPassed = AsResult == PassedResult;
    outcome.sResult = AsResult;
    outcome.sError = AsError;
    // Same order as UpgradeCsvHeader; a column added to one must be added to the other.
    outcome.CsvRow =
        QStringList{QString::number(AiUnit), ATarget.sIp, ATarget.sMac, AsResult, AsError, AsVersion};
    outcome.Json = QJsonObject{{"unit", AiUnit},     {"link", ATarget.sIp}, {"mac", ATarget.sMac},
                               {"result", AsResult}, {"error", AsError},    {"version", AsVersion}};
    outcome.Record = TProvisionRecord::Upgrade(QStringLiteral("tarvo"), ATarget.sMac, ATarget.sIp,
                                               APlan.sFileName, APlan.sImageSha256);
    outcome.Record.sResult = AsResult;
    outcome.Record.sError = AsError;
    outcome.Record.sVersionBefore = ATarget.sVersion;
    outcome.Record.sVersionAfter = AsVersion;
    // The best known version: with "1.2" before and nothing read back it stays "1.2", with "1.3"
    // read back it is "1.3", even if that is a mismatch.
    outcome.Record.sVersion = AsVersion.isEmpty() ? ATarget.sVersion : AsVersion;
    return outcome;
}

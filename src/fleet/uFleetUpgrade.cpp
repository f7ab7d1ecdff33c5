#include "uFleetUpgrade.h"

#include "uDevRenovaRes.h"
#include "uRenovaAttempt.h"
#include "uRenovaSvr.h"
#include "uVersionCheck.h"

#include <QMutex>
#include <QPointer>
#include <QTimer>

namespace {

const QString PassedResult = QStringLiteral("ok");
const QString FailedResult = QStringLiteral("failed");

// The attempt of one module. The server calls its hooks on its own threads; what they decide is
// handed to the unit's thread.
class TFleetAttempt : public TRenovaAttempt
{
public:
    using TEnded = std::function<void(const QString& AsFailedStep)>;

    TFleetAttempt(std::shared_ptr<ISubject_Renova> AServer, int AiWaitSeconds, QObject* AHome, TEnded AEnded,
                  std::function<void(const QString&)> AStep)
        : TRenovaAttempt(std::move(AServer), AiWaitSeconds)
        , FHome(AHome)
        , FEnded(std::move(AEnded))
        , FStep(std::move(AStep))
    {}
    ~TFleetAttempt() override
    {
        // Before the members that the hooks use go.
        RenovaSvr()->UnregisterObserver(this);
    }

    bool Transferring() const
    {
        QMutexLocker lock(&FLock);
        return FbTransferring;
    }

protected:
    void StepShown(int AIndex, const QString& ACaption, bool AFailed, bool ACurrent) override
    {
        if (!ACurrent)
            return;
        {
            QMutexLocker lock(&FLock);
            // Another module's request: this one goes on waiting.
            if (!AFailed && ACaption.endsWith(QStringLiteral("(%1)").arg(GetResString(resMacNotMatch))))
                return;
            FbTransferring = FbTransferring || AIndex == 2;
            // Each step once, and every failure, not the count-down of each second.
            if (AIndex == FiShownStep && !AFailed)
                return;
            FiShownStep = AIndex;
        }
        FStep(ACaption);
        if (AFailed)
            Ended(ACaption);
    }
    void EnableChanged(bool AbEnable) override
    {
        // A failure shows its step right after; a success has none to show.
        if (!AbEnable && Succeeded())
            Ended(QString());
    }

private:
    void Ended(const QString& AsFailedStep)
    {
        QMetaObject::invokeMethod(
            FHome, [ended = FEnded, AsFailedStep] { ended(AsFailedStep); }, Qt::QueuedConnection);
    }

    QObject* FHome;
    TEnded FEnded;
    std::function<void(const QString&)> FStep;
    mutable QMutex FLock;
    int FiShownStep = -1;
    bool FbTransferring = false;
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
        auto step = [unit = FiUnit, link = FTarget.sIp, onStep = FPlan.OnStep](const QString& AsCaption) {
            if (onStep)
                onStep(unit, link, AsCaption);
        };
        FAttempt = std::make_unique<TFleetAttempt>(
            FPlan.Server, FPlan.iWaitSeconds, &FHome, [this](const QString& AsFailed) { Ended(AsFailed); },
            step);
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
        QObject::connect(&FCountDown, &QTimer::timeout,
                         [attempt = FAttempt.get()] { attempt->TimerGlbTimer(); });
        FCountDown.start();
    }

    void Stop(int) override
    {
        if (!FAttempt || FAttempt->Transferring() || !FFinished)
            return;
        FCountDown.stop();
        FAttempt->SetbEnable(false);
        Finish(QStringLiteral("stopped"), QStringLiteral("stopped before the transfer"));
    }

private:
    void Ended(const QString& AsFailedStep)
    {
        FCountDown.stop();
        if (!AsFailedStep.isEmpty()) {
            Finish(FailedResult, AsFailedStep);
            return;
        }
        if (!FPlan.VersionCheck) {
            Finish(PassedResult, QString());
            return;
        }
        FPlan.VersionCheck->Read(FTarget.sMac, [this](const QString& AsVersion) { Verified(AsVersion); });
    }

    void Verified(const QString& AsVersion)
    {
        const QString mismatch = FPlan.VersionCheck->Mismatch(AsVersion);
        Finish(mismatch.isEmpty() ? PassedResult : FailedResult, mismatch, AsVersion);
    }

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
    const TUpgradePlan FPlan;
    QObject FHome;
    QTimer FCountDown;
    TFinished FFinished;
    std::unique_ptr<TFleetAttempt> FAttempt;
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
    outcome.bPassed = AsResult == PassedResult;
    outcome.sResult = AsResult;
    outcome.sError = AsError;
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
    outcome.Record.sVersion = AsVersion.isEmpty() ? ATarget.sVersion : AsVersion;
    return outcome;
}

#include "uFleetBatch.h"

#include "uDevice.h"
#include "uModuleSession.h"
#include "uProvisionJob.h"

#include <QThread>

namespace {

class TNetworkBatchUnit : public TFleetUnit
{
public:
    TNetworkBatchUnit(TNetworkLink& ALink, int AiUnit, const TBatchUnit& AUnit, const TBatchPlan& APlan)
        : FiUnit(AiUnit)
        , FDevice(*AUnit.Device)
        , FSession(ALink.Session(FDevice))
        , FJob(*FSession, AUnit.Targets, APlan.bWriteAll)
    {
        if (APlan.OnStep)
            FJob.SetProgress([AiUnit, link = FDevice.DsIp(), onStep = APlan.OnStep](const QString& AsStep) {
                onStep(AiUnit, link, AsStep);
            });
    }

    void Start(TFinished AFinished) override
    {
        QObject::connect(&FJob, &TProvisionJob::Finished, [this, AFinished] {
            TUnitReport report = FJob.Report();
            report.iUnit = FiUnit;
            report.sLink = FDevice.DsIp();
            report.sMac = FDevice.DsMac();
            AFinished(BatchOutcome(report));
        });
        FJob.Start();
    }

    void Stop(int ASignal) override { FJob.Interrupt(ASignal); }

private:
    const int FiUnit;
    TDevice& FDevice;
    std::unique_ptr<TModuleSession> FSession;
    TProvisionJob FJob;
};

// The port and the job of a serial unit; made, run and deleted on the unit's own thread.
class TSerialWork : public QObject
{
public:
    std::unique_ptr<TSerialLink> Link;
    std::unique_ptr<TProvisionJob> Job;
};

class TSerialBatchUnit : public TFleetUnit
{
public:
    TSerialBatchUnit(int AiUnit, const TBatchUnit& AUnit, const TBatchPlan& APlan)
        : FiUnit(AiUnit)
        , FUnit(AUnit)
        , FPlan(APlan)
        , FWork(new TSerialWork)
    {}

    ~TSerialBatchUnit() override
    {
        FThread.quit();
        FThread.wait();
    }

    void Start(TFinished AFinished) override
    {
        FWork->moveToThread(&FThread);
        // Deleted on its thread when that ends, so that its transport goes on the thread it lives on.
        QObject::connect(&FThread, &QThread::finished, FWork, &QObject::deleteLater);
        FThread.start();
        // Reports go back to the thread that started the unit.
        auto report = [home = &FHome, AFinished](TUnitReport AReport) {
            QMetaObject::invokeMethod(
                home, [AFinished, AReport] { AFinished(BatchOutcome(AReport)); }, Qt::QueuedConnection);
        };
        QMetaObject::invokeMethod(FWork, [work = FWork, i = FiUnit, plan = FUnit, batch = FPlan, report] {
            TUnitReport failed;
            failed.iUnit = i;
            failed.sLink = plan.Line.sComName;
            failed.Wanted = plan.Targets;
            try {
                work->Link = std::make_unique<TSerialLink>(plan.Line, batch.Log, batch.Pacing);
            } catch (const ECliError& e) {
                failed.Code = e.Code();
                failed.sError = e.Message();
                report(failed);
                return;
            }
            work->Job = std::make_unique<TProvisionJob>(work->Link->Session(), plan.Targets, batch.bWriteAll);
            if (batch.OnStep)
                work->Job->SetProgress([i, link = plan.Line.sComName,
                                        onStep = batch.OnStep](const QString& s) { onStep(i, link, s); });
            QObject::connect(work->Job.get(), &TProvisionJob::Finished, work, [work, i, plan, report] {
                TUnitReport done = work->Job->Report();
                done.iUnit = i;
                done.sLink = plan.Line.sComName;
                report(done);
            });
            work->Job->Start();
        });
    }

    void Stop(int ASignal) override
    {
        QMetaObject::invokeMethod(FWork, [work = FWork, ASignal] {
            if (work->Job)
                work->Job->Interrupt(ASignal);
        });
    }

private:
    const int FiUnit;
    const TBatchUnit FUnit;
    const TBatchPlan FPlan;
    QObject FHome;
    QThread FThread;
    TSerialWork* FWork;
};

} // namespace

std::unique_ptr<TFleetUnit> MakeNetworkBatchUnit(TNetworkLink& ALink, int AiUnit, const TBatchUnit& AUnit,
                                                 const TBatchPlan& APlan)
{
    return std::make_unique<TNetworkBatchUnit>(ALink, AiUnit, AUnit, APlan);
}

std::unique_ptr<TFleetUnit> MakeSerialBatchUnit(int AiUnit, const TBatchUnit& AUnit, const TBatchPlan& APlan)
{
    return std::make_unique<TSerialBatchUnit>(AiUnit, AUnit, APlan);
}

TFleetOutcome BatchOutcome(const TUnitReport& AReport)
{
    TFleetOutcome outcome;
    outcome.iUnit = AReport.iUnit;
    outcome.sKey = AReport.sMac.isEmpty() ? AReport.sLink : AReport.sMac;
    outcome.sLink = AReport.sLink;
    outcome.bPassed = AReport.Code == ecOk;
    outcome.sResult = AReport.ResultText();
    outcome.sError = AReport.sError;
    outcome.CsvRow = AReport.CsvRow();
    outcome.Json = AReport.ToJson();
    outcome.Record = AReport.ToRecord();
    return outcome;
}

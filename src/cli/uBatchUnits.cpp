/*
 * Runs one provisioning job for each unit of a batch and gathers the reports in the order of the
 * units. Serial units each get a thread on which link and job are made, while the calling thread
 * sits in an event loop and counts the reports coming in. Network units take turns on the calling
 * thread, each with a session from the shared link. A serial link that fails with ECliError
 * becomes a failed report, so the other ports still run.
 */
#include "uBatchUnits.h"

#include "uConsole.h"
#include "uDevice.h"
#include "uModuleLinks.h"
#include "uModuleSession.h"
#include "uProvisionJob.h"

#include <QEventLoop>
#include <QThread>
#include <memory>
#include <vector>

namespace {

TProvisionJob::TProgress UnitProgress(int AiUnit, const QString& AsLink)
{
    return [AiUnit, AsLink](const QString& AsStep) {
        PrintErr(QStringLiteral("[%1 %2] %3").arg(AiUnit).arg(AsLink, AsStep));
    };
}

// A serial unit's port and job; made, run and deleted on the unit's own thread.
class TSerialUnit : public QObject
{
public:
    // Declared before Job and so destroyed after it: the job works on this link's session.
    std::unique_ptr<TSerialLink> Link;
    std::unique_ptr<TProvisionJob> Job;
};

} // namespace

QList<TUnitReport> ProvisionSerialUnits(const QList<TBatchUnit>& AUnits, bool AbWriteAll, TLogSink* ALog,
                                        const TAnswerPacing& APacing)
{
    QList<TUnitReport> reports(AUnits.size());
    QEventLoop loop;
    int pending = int(AUnits.size());
    // Reports come back on this thread, so nothing here needs a lock.
    auto report = [&](int AiUnit, const TUnitReport& AReport) {
        // Queued to the loop object, which lives on the calling thread, so the count and the list
        // change only there. The list was sized beforehand: unit 2 may report before unit 0 and
        // still lands at index 2.
        QMetaObject::invokeMethod(
            &loop,
            [&, AiUnit, AReport] {
                reports[AiUnit] = AReport;
                if (--pending == 0)
                    loop.quit();
            },
            Qt::QueuedConnection);
    };
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < AUnits.size(); ++i) {
        auto thread = std::make_unique<QThread>();
        auto* unit = new TSerialUnit;
        unit->moveToThread(thread.get());
        // Deleted on its thread when that ends, after every nested wait of its transport returned.
        QObject::connect(thread.get(), &QThread::finished, unit, &QObject::deleteLater);
        thread->start();
        const TBatchUnit& plan = AUnits[i];
        // The unit already belongs to the new thread, so this call is queued and the link is made
        // there, not on the calling thread.
        QMetaObject::invokeMethod(unit, [unit, i, plan, AbWriteAll, ALog, APacing, report] {
            TUnitReport failed;
            failed.iUnit = i;
            failed.sLink = plan.Line.sComName;
            try {
                unit->Link = std::make_unique<TSerialLink>(plan.Line, ALog, APacing);
            } catch (const ECliError& e) {
                failed.Code = e.Code();
                failed.sError = e.Message();
                report(i, failed);
                return;
            }
            unit->Job = std::make_unique<TProvisionJob>(unit->Link->Session(), plan.Targets, AbWriteAll);
            unit->Job->SetProgress(UnitProgress(i, plan.Line.sComName));
            QObject::connect(unit->Job.get(), &TProvisionJob::Finished, unit, [unit, i, plan, report] {
                TUnitReport done = unit->Job->Report();
                done.iUnit = i;
                done.sLink = plan.Line.sComName;
                report(i, done);
            });
            unit->Job->Start();
        });
        threads.push_back(std::move(thread));
    }
    // With no units nothing would ever quit the loop. Reports that came in early are still queued
    // and are handled once it runs.
    if (pending > 0)
        loop.exec();
    // The threads must have ended before this returns, since their lambdas refer to the loop, the
    // counter and the list in this stack frame.
    for (auto& thread : threads) {
        thread->quit();
        thread->wait();
    }
    return reports;
}

QList<TUnitReport> ProvisionNetworkUnits(TNetworkLink& ALink, const QList<TBatchUnit>& AUnits,
                                         bool AbWriteAll)
{
    QList<TUnitReport> reports;
    for (int i = 0; i < AUnits.size(); ++i) {
        TDevice& device = *AUnits[i].Device;
        // Made before the job and so destroyed after it, since the job holds on to this session
        // while it runs.
        const std::unique_ptr<TModuleSession> session = ALink.Session(device);
        TProvisionJob job(*session, AUnits[i].Targets, AbWriteAll);
        job.SetProgress(UnitProgress(i, device.DsIp()));
        QEventLoop loop;
        QObject::connect(&job, &TProvisionJob::Finished, &loop, &QEventLoop::quit);
        job.Start();
        loop.exec();
        TUnitReport report = job.Report();
        report.iUnit = i;
        report.sLink = device.DsIp();
        report.sMac = device.DsMac();
        reports << report;
    }
    return reports;
}

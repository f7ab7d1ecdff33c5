#include "SimSeeds.h"
#include "SimulatedTrx.h"
#include "uDeviceEvents.h"
#include "uModuleSession.h"
#include "uParamRules.h"
#include "uProvisionJob.h"

#include <QtTest>
#include <csignal>
#include <random>

// tarvo's provisioning (the session and the job over it) against a misbehaving network module on a
// virtual clock, over thousands of seeds. Each seed draws one module (slow, lossy, cutting and
// doubling its answers, deaf while it boots, falling silent, now and then refusing its restart)
// and one run of tarvo: a read, or a write of some words (now and then a value the module
// refuses), sometimes stopped by Ctrl+C. Whatever the seed, what tarvo reports must be true:
//  - a value read is the module's value, and a run reported ok read or confirmed everything;
//  - a word confirmed was written and applied by a restart, and read back from the module;
//  - a word refused was not written, and the module's refusal arrived;
//  - every word has a named outcome, and one that says "not sent" never reached the module;
//  - at the end the module is out of config mode, or the report says it may be left there;
//  - no order that changes state (AT+Z, AT+ENTM, the handshake's "a") reached the module twice.
// A failing seed is printed; TARVO_SIM_SEED=n replays it alone with the dialogue traced.
// TARVO_SIM_SEEDS=n sets how many seeds run.
namespace {

constexpr int DefaultSeeds = SimUnderSanitizer ? 2000 : 20000;

// How often each report result and word outcome came over all seeds, to show what the run went
// through.
QMap<QString, int> tally;

class SeedRun
{
public:
    SeedRun(quint64 ASeed, bool ATrace)
        : random(ASeed * 0x9E3779B97F4A7C15ull + 3)
        , trace(ATrace)
        , trx(clock, random)
        , events(trx)
    {
        module = &trx.AddModule(ASeed * 31, ScriptedModule::TMode::WithConfigMode, dev);
        ScriptedModule::Faults faults = ScriptedModule::RandomFaults(random);
        faults.refuseRestartPercent = Between(0, 5) == 0 ? 100 : 0;
        module->SetFaults(faults);
        module->HoldEveryWord();
        trx.SetTrace([this](TDevice*, const QString& AsLine) { Trace(AsLine); });
        session = std::make_unique<TModuleSession>(trx, *dev, events);
        if (Between(0, 2) > 0)
            for (const QString& word : QStringList{"CH", "PWR", "ADDR"})
                if (Between(0, 1) == 0)
                    targets[word] = Wanted(word);
        job = std::make_unique<TProvisionJob>(*session, targets, Between(0, 3) == 0);
        QObject::connect(job.get(), &TProvisionJob::Finished, [this] { finished = true; });
    }

    // The first broken rule, or empty.
    QString Run()
    {
        job->Start();
        if (Between(0, 9) == 0) {
            const qint64 at = Between(0, 60000);
            clock.At(at, [this] { Interrupt(); });
            // Now and then Ctrl+C again while the module is taken out of config mode.
            if (Between(0, 1) == 0)
                clock.At(at + Between(0, 3000), [this] { Interrupt(); });
        }
        if (!clock.RunUntil([this] { return finished; }, 3600000))
            return "the run never ended";
        // Late answers and pieces may still come; they must change nothing.
        clock.RunUntil(clock.NowMs() + 120000);
        Check();
        return failure;
    }

private:
    qint64 Between(qint64 AFrom, qint64 ATo) { return AFrom + qint64(random() % quint64(ATo - AFrom + 1)); }

    QString Wanted(const QString& AsWord)
    {
        if (AsWord == "CH")
            // Now and then a channel the tool allows and the module refuses.
            return QString::number(Between(0, 3) == 0 ? 100 : Between(0, 83));
        if (AsWord == "PWR")
            return QString::number(Between(10, 20));
        return QString::number(Between(0, 65535));
    }

    void Interrupt()
    {
        if (finished)
            return;
        Trace("Ctrl+C");
        job->Interrupt(SIGINT);
    }

    void Trace(const QString& AsLine)
    {
        if (trace)
            qInfo().noquote() << QStringLiteral("%1 ms: %2").arg(clock.NowMs(), 7).arg(AsLine);
    }

    void Fail(const QString& AsWhy)
    {
        Trace("BROKEN: " + AsWhy);
        if (failure.isEmpty())
            failure = AsWhy;
    }

    // The module's handling of the lines that start with AsStart.
    QList<ScriptedModule::Handled> Heard(const QString& AsStart) const
    {
        QList<ScriptedModule::Handled> found;
        for (const ScriptedModule::Handled& h : module->History())
            if (h.line.startsWith(AsStart, Qt::CaseInsensitive))
                found << h;
        return found;
    }

    static bool AnyApplied(const QList<ScriptedModule::Handled>& AHeard)
    {
        return std::any_of(AHeard.begin(), AHeard.end(), [](const auto& h) { return h.applied; });
    }

    static bool Answered(const QList<ScriptedModule::Handled>& AHeard, const QString& AsPart)
    {
        return std::any_of(AHeard.begin(), AHeard.end(),
                           [&](const auto& h) { return h.answerDelivered && h.answer.contains(AsPart); });
    }

    // When the module first did an order of AHeard; -1 when it did none.
    static qint64 FirstAppliedAt(const QList<ScriptedModule::Handled>& AHeard)
    {
        for (const ScriptedModule::Handled& h : AHeard)
            if (h.applied)
                return h.atMs;
        return -1;
    }

    void CheckValuesRead(const TUnitReport& AReport)
    {
        for (auto read = AReport.Before.begin(); read != AReport.Before.end(); ++read)
            if (read.value() != ScriptedModule::EveryWordValues().value(read.key()))
                Fail(QStringLiteral("%1 read as %2, the module had %3")
                         .arg(read.key(), read.value(), ScriptedModule::EveryWordValues().value(read.key())));
        for (auto read = AReport.After.begin(); read != AReport.After.end(); ++read)
            if (read.value() != module->Value(read.key()))
                Fail(QStringLiteral("%1 read back as %2, the module has %3")
                         .arg(read.key(), read.value(), module->Value(read.key())));
        if (AReport.Code == ecOk && AReport.Before.size() != ParamWords().size())
            Fail(QStringLiteral("reported ok with %1 words read").arg(AReport.Before.size()));
        if (!AReport.sVersion.isEmpty() && AReport.sVersion != module->Value("VER"))
            Fail("the version read is not the module's");
    }

    void CheckWord(const TWordResult& AWord)
    {
        const QString text = QStringLiteral("%1 %2").arg(AWord.sWord, AWord.sResult);
        const QList<ScriptedModule::Handled> sets = Heard("AT+" + AWord.sWord + "=");
        const QList<ScriptedModule::Handled> restarts = Heard("AT+Z");
        const QString result = AWord.sResult;
        const bool restarted = AnyApplied(restarts);
        ++tally[result.section(u'(', 0, 0).trimmed()];
        if (result == "confirmed") {
            const qint64 set = FirstAppliedAt(sets);
            if (module->Value(AWord.sWord) != AWord.sNew || set < 0 || FirstAppliedAt(restarts) < set)
                Fail(text + ", but the module did not apply it");
        } else if (result == "unchanged") {
            if (!sets.isEmpty() || ScriptedModule::EveryWordValues().value(AWord.sWord) != AWord.sNew)
                Fail(text + ", but it was written or differed");
        } else if (result.startsWith("refused (")) {
            if (AnyApplied(sets) || !Answered(sets, "ERR"))
                Fail(text + ", but the module " + (AnyApplied(sets) ? "took it" : "never refused it"));
        } else if (result == "not sent") {
            if (!sets.isEmpty())
                Fail(text + ", but it reached the module");
        } else if (result == "written, not applied (no restart)" ||
                   result == "sent, unanswered, not applied") {
            if (restarted)
                Fail(text + ", but the module restarted");
        } else if (result.startsWith("written, not applied (restart refused: ")) {
            if (restarted || !Answered(restarts, "ERR") || !AnyApplied(sets))
                Fail(text + ", but the module did not refuse its restart after taking the value");
        } else if (result.startsWith("not applied (module reports ")) {
            if (module->Value(AWord.sWord) == AWord.sNew)
                Fail(text + ", but the module holds it");
        } else if (result != "written, restart unanswered, not confirmed" &&
                   result != "written and applied, not confirmed" && result != "not confirmed") {
            Fail(text + ": no named outcome");
        }
    }

    void Check()
    {
        const TUnitReport& report = job->Report();
        ++tally["result " + report.ResultText()];
        CheckValuesRead(report);
        for (const TWordResult& word : report.WordOutcomes()) {
            CheckWord(word);
            if (report.Code == ecOk && word.sResult != "confirmed" && word.sResult != "unchanged")
                Fail("reported ok, but " + word.sWord + " is " + word.sResult);
        }
        if (report.Code == ecOk && !report.sError.isEmpty())
            Fail("reported ok with the error " + report.sError);
        const bool saysLeft = report.sError.contains("may be left in config mode");
        tally["says it may be left in config mode"] += saysLeft;
        if (module->InConfigMode() && !saysLeft)
            Fail("the module is left in config mode without a word: " + report.sError);
        if (!module->RepeatedOrder().isEmpty())
            Fail(QStringLiteral("\"%1\" reached the module twice").arg(module->RepeatedOrder()));
        if (Heard("AT+Z").size() > 1)
            Fail("the restart reached the module twice");
    }

    std::mt19937_64 random;
    bool trace;
    VirtualClock clock;
    SimulatedTrx trx;
    TDeviceEvents events;
    TDevice* dev = nullptr;
    ScriptedModule* module = nullptr;
    TParamValues targets;
    std::unique_ptr<TModuleSession> session;
    std::unique_ptr<TProvisionJob> job;
    bool finished = false;
    QString failure;
};

} // namespace

class TestSessionSim : public QObject
{
    Q_OBJECT

private slots:
    void everySeedKeepsTheReportTrue()
    {
        const TSeedsOutcome outcome =
            RunSeeds(DefaultSeeds, [](quint64 ASeed, bool ATrace) { return SeedRun(ASeed, ATrace).Run(); });
        PrintTally(tally);
        QVERIFY2(outcome.Broken.isEmpty(), qPrintable(outcome.Summary()));
    }
};

QTEST_GUILESS_MAIN(TestSessionSim)
#include "tst_SessionSim.moc"

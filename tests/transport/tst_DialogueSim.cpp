#include "SimSeeds.h"
#include "SimulatedTrx.h"

#include <QtTest>
#include <random>

// The transport against misbehaving modules on a virtual clock, over thousands of seeds. Each seed
// draws one module, or two on the same transport (slow, lossy, cutting and doubling their answers,
// falling silent, restarting), and for each a technician's run of queries, sets and at most one
// restart, queued in batches and sometimes withdrawn half-way. Whatever the seed, every outcome the transport
// reports must be true:
//  - a success was carried out by the module, and the module's own answer to it arrived;
//  - a refusal was not carried out;
//  - a value read is the module's value;
//  - every order is reported once, or was withdrawn, or never sent after an earlier one failed;
//  - the restart reached the module at most once, and is reported done only when it answered.
// A failing seed is printed; TARVO_SIM_SEED=n replays it alone with the dialogue traced.
// TARVO_SIM_SEEDS=n sets how many seeds run.
namespace {

constexpr int DefaultSeeds = SimUnderSanitizer ? 5000 : 50000;

// How often each outcome came over all seeds, to show what the run went through.
QHash<int, int> outcomeTally;
int probeTally = 0;

// One order of the technician's run and what became of it.
struct Asked
{
    TOrder* order;
    qint64 queuedAt;
    int reports = 0;
    bool withdrawn = false;
};

class SeedRun
{
public:
    SeedRun(quint64 ASeed, bool ATrace)
        : random(ASeed * 0x9E3779B97F4A7C15ull + 1)
        , trace(ATrace)
        , trx(clock, random)
    {
        // Now and then two modules on one transport, as on a network: neither may take the
        // other's answers or wait for it.
        const int modules = Between(0, 3) == 0 ? 2 : 1;
        for (int i = 0; i < modules; ++i) {
            auto station = std::make_unique<Station>();
            Station* st = station.get();
            st->name = QStringLiteral("module %1").arg(i);
            st->module = &trx.AddModule(ASeed * 31 + quint64(i), ScriptedModule::TMode::AlwaysAt, st->dev);
            st->module->SetFaults(ScriptedModule::RandomFaults(random));
            st->batchesLeft = int(Between(3, 8));
            stations.push_back(std::move(station));
        }
        trx.SetTrace([this](TDevice* ADev, const QString& AsLine) { Trace(StationOf(ADev), AsLine); });
        trx.SetNotes([](TDevice*, const QString& AsNote) { probeTally += AsNote.startsWith("Out of step"); });
        trx.RegisterOnRcvQuery(
            [this](TDevice* ADev, TQueryOrder* AOrder) { Reported(*StationOf(ADev), *AOrder); });
        trx.RegisterOnRcvSave([this](TDevice* ADev, TOrder* AOrder) { Reported(*StationOf(ADev), *AOrder); });
    }

    // The first broken rule, or empty.
    QString Run()
    {
        for (auto& st : stations)
            clock.At(Between(0, 500), [this, st = st.get()] { StartBatch(*st); });
        const auto finished = [this] {
            return !failure.isEmpty() || std::all_of(stations.begin(), stations.end(),
                                                     [](const auto& st) { return st->batchesLeft < 0; });
        };
        if (!clock.RunUntil(finished, 4000000))
            Fail("the run never ended");
        // Late answers and pieces may still come; they must change nothing.
        clock.RunUntil([this] { return !failure.isEmpty(); }, clock.NowMs() + 120000);
        for (const auto& st : stations)
            if (failure.isEmpty())
                CheckEveryOrderHasAnOutcome(*st);
        return failure;
    }

private:
    // One module, its device, and the technician's run with it.
    struct Station
    {
        QString name;
        ScriptedModule* module = nullptr;
        TDevice* dev = nullptr;
        QList<Asked> asked;
        bool restartAsked = false;
        // Batches still to queue; -1 once the last has ended.
        int batchesLeft = 0;
        int batchFrom = 0;
        bool batchRunning = false;
    };

    qint64 Between(qint64 AFrom, qint64 ATo) { return AFrom + qint64(random() % quint64(ATo - AFrom + 1)); }

    Station* StationOf(TDevice* ADev) const
    {
        for (const auto& st : stations)
            if (st->dev == ADev)
                return st.get();
        return nullptr;
    }

    void Trace(const Station* ASt, const QString& AsLine)
    {
        if (trace)
            qInfo().noquote() << QStringLiteral("%1 ms, %2: %3")
                                     .arg(clock.NowMs(), 7)
                                     .arg(ASt ? ASt->name : QString(), AsLine);
    }

    void Fail(const QString& AsWhy)
    {
        Trace(nullptr, "BROKEN: " + AsWhy);
        if (failure.isEmpty())
            failure = AsWhy;
    }

    TOrder* RandomOrder(Station& ASt)
    {
        static const QStringList words{"CH", "PWR", "ADDR"};
        const QString word = words[int(Between(0, 2))];
        switch (Between(0, 9)) {
        case 0:
        case 1:
        case 2:
            return ASt.dev->Orders().AddQuery(word);
        case 3:
            if (!ASt.restartAsked) {
                ASt.restartAsked = true;
                return ASt.dev->Orders().AddManager("Z");
            }
            [[fallthrough]];
        default: {
            // Now and then a value the module refuses.
            const bool refused = Between(0, 3) == 0;
            const qint64 value = refused ? (word == "ADDR" ? 70000 : 99) : Between(10, 30);
            return ASt.dev->Orders().AddSave(word, QString::number(value));
        }
        }
    }

    void StartBatch(Station& ASt)
    {
        if (ASt.batchesLeft-- == 0)
            return;
        ASt.batchFrom = int(ASt.asked.size());
        ASt.batchRunning = true;
        const int count = int(Between(1, 4));
        for (int i = 0; i < count; ++i) {
            TOrder* order = RandomOrder(ASt);
            ASt.asked << Asked{order, clock.NowMs()};
            ASt.dev->Queue().push_back(order);
            Trace(&ASt, "queued " + Escaped(order->sToSendText()));
        }
        if (Between(0, 1) == 0)
            trx.SendQueuedNow(ASt.dev);
        const int batch = ASt.batchFrom;
        if (Between(0, 9) == 0)
            clock.At(clock.NowMs() + Between(0, 8000), [this, &ASt, batch] {
                if (ASt.batchRunning && ASt.batchFrom == batch)
                    Withdraw(ASt);
            });
        clock.At(clock.NowMs() + 400000, [this, &ASt, batch] {
            if (ASt.batchRunning && ASt.batchFrom == batch)
                Fail(ASt.name + ": a batch never ended");
        });
    }

    void Withdraw(Station& ASt)
    {
        Trace(&ASt, "withdrawn");
        for (int i = ASt.batchFrom; i < ASt.asked.size(); ++i)
            if (!ASt.asked[i].reports)
                ASt.asked[i].withdrawn = true;
        ASt.dev->Queue().clear();
        CheckBatchDone(ASt);
    }

    // Once a batch has ended (after the transport's step that reported its last order), the next
    // follows a moment later.
    void CheckBatchDone(Station& ASt)
    {
        if (!ASt.batchRunning || !ASt.dev->Queue().empty())
            return;
        for (int i = ASt.batchFrom; i < ASt.asked.size(); ++i) {
            const Asked& a = ASt.asked[i];
            if (!a.reports && !a.withdrawn && a.order->OrderStatus() != osUnExecuted)
                return;
        }
        ASt.batchRunning = false;
        clock.At(clock.NowMs() + Between(0, 3000), [this, &ASt] { StartBatch(ASt); });
    }

    Asked* Find(Station& ASt, const TOrder& AOrder)
    {
        for (Asked& a : ASt.asked)
            if (a.order == &AOrder && !a.withdrawn)
                return &a;
        return nullptr;
    }

    // The module's handling of this order's text since it was queued.
    static QList<ScriptedModule::Handled> Handled(const Station& ASt, const Asked& AAsked)
    {
        QList<ScriptedModule::Handled> found;
        const QString line = AAsked.order->sToSendText().trimmed();
        for (const ScriptedModule::Handled& h : ASt.module->History())
            if (h.atMs >= AAsked.queuedAt && h.line == line)
                found << h;
        return found;
    }

    void Reported(Station& ASt, TOrder& AOrder)
    {
        clock.At(clock.NowMs(), [this, &ASt] { CheckBatchDone(ASt); });
        Asked* a = Find(ASt, AOrder);
        const QString text = ASt.name + ": " + AOrder.sToSendText().trimmed();
        const ScriptedModule& module = *ASt.module;
        Trace(&ASt, QStringLiteral("reported %1: %2")
                        .arg(AOrder.sToSendText().trimmed())
                        .arg(int(AOrder.OrderStatus())));
        ++outcomeTally[int(AOrder.OrderStatus()) * 10 + int(AOrder.OrderClass())];
        if (!a) {
            Fail(text + " reported, but it was withdrawn or never asked");
            return;
        }
        if (++a->reports > 1)
            Fail(text + " reported twice");
        const QList<ScriptedModule::Handled> handled = Handled(ASt, *a);
        const auto answered = [&](const QString& AsStart) {
            for (const ScriptedModule::Handled& h : handled)
                if (h.answerDelivered && h.answer.contains(AsStart))
                    return true;
            return false;
        };
        const bool applied = std::any_of(handled.begin(), handled.end(),
                                         [](const ScriptedModule::Handled& h) { return h.applied; });
        const QString word = CmdWordOf(AOrder);
        switch (AOrder.OrderStatus()) {
        case osSuccess:
            if (AOrder.OrderClass() == ocQueryOrder) {
                const QString value = static_cast<TQueryOrder&>(AOrder).Params().sParamsQueried();
                if (value != module.Value(word))
                    Fail(
                        QStringLiteral("%1 read %2, the module has %3").arg(text, value, module.Value(word)));
                // A doubled answer to the same question may stand for this one's: it names the
                // word, and it holds the module's value, as checked above.
                const QString line = AOrder.sToSendText().trimmed();
                const bool everAnswered = std::any_of(
                    module.History().begin(), module.History().end(),
                    [&](const ScriptedModule::Handled& h) { return h.line == line && h.answerDelivered; });
                if (!everAnswered)
                    Fail(text + " read without the module's answer");
            } else if (!applied || !answered("OK")) {
                Fail(text + " reported done, but the module " +
                     (applied ? "never answered it" : "did not do it"));
            } else if (AOrder.OrderClass() == ocSaveOrder) {
                const QString value = text.mid(text.indexOf(u'=') + 1);
                if (module.Value(word) != value)
                    Fail(QStringLiteral("%1 reported done, the module has %2").arg(text, module.Value(word)));
            }
            break;
        case osFailure:
            if (applied)
                Fail(text + " reported refused, but the module did it");
            else if (AOrder.OrderClass() != ocQueryOrder && !answered("ERR"))
                Fail(text + " reported refused without the module's refusal");
            break;
        case osRequestTimedOut:
            if (AOrder.bChangesState() && !handled.isEmpty())
                Fail(text + " reached the module but is reported unanswered rather than not confirmed");
            break;
        case osNotConfirmed:
            if (!AOrder.bChangesState())
                Fail(text + " reported not confirmed, though it may be sent again");
            break;
        default:
            Fail(QStringLiteral("%1 reported with status %2").arg(text).arg(int(AOrder.OrderStatus())));
        }
        int restarts = 0;
        for (const ScriptedModule::Handled& h : module.History())
            restarts += h.line == "AT+Z";
        if (restarts > 1)
            Fail(ASt.name + ": the restart reached the module twice");
    }

    void CheckEveryOrderHasAnOutcome(const Station& ASt)
    {
        for (const Asked& a : ASt.asked) {
            if (a.reports || a.withdrawn)
                continue;
            const bool silentKind = a.order->OrderClass() == ocManagerOrder && !a.order->bChangesState();
            if (a.order->OrderStatus() != osUnExecuted && !silentKind)
                Fail(ASt.name + ": " + a.order->sToSendText().trimmed() + " has no outcome");
        }
    }

    std::mt19937_64 random;
    bool trace;
    VirtualClock clock;
    SimulatedTrx trx;
    std::vector<std::unique_ptr<Station>> stations;
    QString failure;
};

} // namespace

class TestDialogueSim : public QObject
{
    Q_OBJECT

private slots:
    void everySeedKeepsTheOutcomesTrue()
    {
        const TSeedsOutcome outcome =
            RunSeeds(DefaultSeeds, [](quint64 ASeed, bool ATrace) { return SeedRun(ASeed, ATrace).Run(); });
        const auto tally = [](TOrderStatus AStatus, TOrderClass AClass) {
            return outcomeTally.value(int(AStatus) * 10 + int(AClass));
        };
        qInfo().noquote() << QStringLiteral(
                                 "sets done %1, refused %2, unanswered %3; queries read %4, unanswered %5; "
                                 "restarts done %6, not confirmed %7, not sent %8; lines out of step %9")
                                 .arg(tally(osSuccess, ocSaveOrder))
                                 .arg(tally(osFailure, ocSaveOrder))
                                 .arg(tally(osRequestTimedOut, ocSaveOrder))
                                 .arg(tally(osSuccess, ocQueryOrder))
                                 .arg(tally(osRequestTimedOut, ocQueryOrder))
                                 .arg(tally(osSuccess, ocManagerOrder))
                                 .arg(tally(osNotConfirmed, ocManagerOrder))
                                 .arg(tally(osRequestTimedOut, ocManagerOrder))
                                 .arg(probeTally);
        QVERIFY2(outcome.Broken.isEmpty(), qPrintable(outcome.Summary()));
    }
};

QTEST_GUILESS_MAIN(TestDialogueSim)
#include "tst_DialogueSim.moc"

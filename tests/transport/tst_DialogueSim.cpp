#include "ScriptedModule.h"
#include "VirtualClock.h"
#include "uTRX.h"

#include <QtTest>
#include <random>

// The transport against a misbehaving module on a virtual clock, over thousands of seeds. Each seed
// draws a module (slow, lossy, cutting and doubling its answers, falling silent, restarting) and a
// technician's run of queries, sets and at most one restart, queued in batches and sometimes
// withdrawn half-way. Whatever the seed, every outcome the transport reports must be true:
//  - a success was carried out by the module, and the module's own answer to it arrived;
//  - a refusal was not carried out;
//  - a value read is the module's value;
//  - every order is reported once, or was withdrawn, or never sent after an earlier one failed;
//  - the restart reached the module at most once, and is reported done only when it answered.
// A failing seed is printed; TARVO_SIM_SEED=n replays it alone with the dialogue traced.
// TARVO_SIM_SEEDS=n sets how many seeds run.
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int DefaultSeeds = 5000;
#else
constexpr int DefaultSeeds = 50000;
#endif

// How often each outcome came over all seeds, to show what the run went through.
QHash<int, int> outcomeTally;
int probeTally = 0;

class SimTrx : public TTrx
{
public:
    std::function<void(const QString&)> wire;
    std::function<void(const QString&)> note;

    TDevice* GetCurrentDev() override { return Devices().GetItem(0); }
    void SetCurrentDev(TDevice*) override {}
    QString GetDevsHint() override { return {}; }
    void SetTrxParam(const TTrxParam&) override {}
    bool GetIsActive() override { return true; }
    bool SetIsActive(bool) override { return true; }
    void Search() override {}
    TRichEditCtrl* CreatLogCtrl(TLogSink*) override { return nullptr; }
    void RegisterOnCanStatus(TRcvCanStatusEvent) override {}

protected:
    void DoSendText(TDevice*, const QString& AsStr) override { wire(AsStr); }
    void NoteDialogue(TDevice*, const QString& AsNote) override { note(AsNote); }
};

// One order of the technician's run and what became of it.
struct Asked
{
    TOrder* order;
    qint64 queuedAt;
    int reports = 0;
    bool withdrawn = false;
};

QString Escaped(const QString& AsText)
{
    return QString(AsText).replace("\r", "\\r").replace("\n", "\\n");
}

class SeedRun
{
public:
    SeedRun(quint64 ASeed, bool ATrace)
        : random(ASeed * 0x9E3779B97F4A7C15ull + 1)
        , trace(ATrace)
        , module(clock, ASeed, [this](const QString& AsPiece) { Received(AsPiece); })
    {
        module.SetFaults(ScriptedModule::RandomFaults(random));
        trx.UseClock(clock);
        dev = trx.Devices().Add();
        dev->SetDbChecked(true);
        trx.wire = [this](const QString& AsText) {
            Trace("sent " + Escaped(AsText));
            // The wire itself takes a moment.
            clock.At(clock.NowMs() + Between(0, 30), [this, AsText] { module.Hear(AsText); });
        };
        trx.note = [this](const QString& AsNote) {
            probeTally += AsNote.startsWith("Out of step");
            Trace("note " + AsNote);
        };
        trx.RegisterOnRcvQuery([this](TDevice*, TQueryOrder* AOrder) { Reported(*AOrder); });
        trx.RegisterOnRcvSave([this](TDevice*, TOrder* AOrder) { Reported(*AOrder); });
    }

    // The first broken rule, or empty.
    QString Run()
    {
        const int batches = int(Between(3, 8));
        for (int b = 0; b < batches && failure.isEmpty(); ++b) {
            const int from = int(asked.size());
            QueueBatch();
            if (Between(0, 9) == 0) {
                clock.RunUntil([this] { return !failure.isEmpty(); }, clock.NowMs() + Between(0, 8000));
                Withdraw(from);
            }
            const bool done = clock.RunUntil([this, from] { return !failure.isEmpty() || BatchDone(from); },
                                             clock.NowMs() + 400000);
            if (!done)
                Fail("the batch never ended");
            clock.RunUntil(clock.NowMs() + Between(0, 3000));
        }
        // Late answers and pieces may still come; they must change nothing.
        clock.RunUntil([this] { return !failure.isEmpty(); }, clock.NowMs() + 120000);
        if (failure.isEmpty())
            CheckEveryOrderHasAnOutcome();
        return failure;
    }

private:
    qint64 Between(qint64 AFrom, qint64 ATo) { return AFrom + qint64(random() % quint64(ATo - AFrom + 1)); }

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

    void Received(const QString& AsPiece)
    {
        Trace("received " + Escaped(AsPiece));
        trx.PerformParseOrder(dev, AsPiece);
    }

    TOrder* RandomOrder()
    {
        static const QStringList words{"CH", "PWR", "ADDR"};
        const QString word = words[int(Between(0, 2))];
        switch (Between(0, 9)) {
        case 0:
        case 1:
        case 2:
            return dev->Orders().AddQuery(word);
        case 3:
            if (!restartAsked) {
                restartAsked = true;
                return dev->Orders().AddManager("Z");
            }
            [[fallthrough]];
        default: {
            // Now and then a value the module refuses.
            const bool refused = Between(0, 3) == 0;
            const qint64 value = refused ? (word == "ADDR" ? 70000 : 99) : Between(10, 30);
            return dev->Orders().AddSave(word, QString::number(value));
        }
        }
    }

    void QueueBatch()
    {
        const int count = int(Between(1, 4));
        for (int i = 0; i < count; ++i) {
            TOrder* order = RandomOrder();
            asked << Asked{order, clock.NowMs()};
            dev->Queue().push_back(order);
            Trace("queued " + Escaped(order->sToSendText()));
        }
        if (Between(0, 1) == 0)
            trx.SendQueuedNow(dev);
    }

    void Withdraw(int AiFrom)
    {
        Trace("withdrawn");
        for (int i = AiFrom; i < asked.size(); ++i)
            if (!asked[i].reports)
                asked[i].withdrawn = true;
        dev->Queue().clear();
    }

    bool BatchDone(int AiFrom) const
    {
        if (!dev->Queue().empty())
            return false;
        for (int i = AiFrom; i < asked.size(); ++i)
            if (!asked[i].reports && !asked[i].withdrawn && asked[i].order->OrderStatus() != osUnExecuted)
                return false;
        return true;
    }

    Asked* Find(const TOrder& AOrder)
    {
        for (Asked& a : asked)
            if (a.order == &AOrder && !a.withdrawn)
                return &a;
        return nullptr;
    }

    // The module's handling of this order's text since it was queued.
    QList<ScriptedModule::Handled> Handled(const Asked& AAsked) const
    {
        QList<ScriptedModule::Handled> found;
        const QString line = AAsked.order->sToSendText().trimmed();
        for (const ScriptedModule::Handled& h : module.History())
            if (h.atMs >= AAsked.queuedAt && h.line == line)
                found << h;
        return found;
    }

    void Reported(TOrder& AOrder)
    {
        Asked* a = Find(AOrder);
        const QString text = AOrder.sToSendText().trimmed();
        Trace(QStringLiteral("reported %1: %2").arg(text).arg(int(AOrder.OrderStatus())));
        ++outcomeTally[int(AOrder.OrderStatus()) * 10 + int(AOrder.OrderClass())];
        if (!a) {
            Fail(text + " reported, but it was withdrawn or never asked");
            return;
        }
        if (++a->reports > 1)
            Fail(text + " reported twice");
        const QList<ScriptedModule::Handled> handled = Handled(*a);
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
                const bool everAnswered = std::any_of(
                    module.History().begin(), module.History().end(),
                    [&](const ScriptedModule::Handled& h) { return h.line == text && h.answerDelivered; });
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
            Fail("the restart reached the module twice");
    }

    void CheckEveryOrderHasAnOutcome()
    {
        for (const Asked& a : asked) {
            if (a.reports || a.withdrawn)
                continue;
            const bool silentKind = a.order->OrderClass() == ocManagerOrder && !a.order->bChangesState();
            if (a.order->OrderStatus() != osUnExecuted && !silentKind)
                Fail(a.order->sToSendText().trimmed() + " has no outcome");
        }
    }

    std::mt19937_64 random;
    bool trace;
    VirtualClock clock;
    ScriptedModule module;
    SimTrx trx;
    TDevice* dev = nullptr;
    QList<Asked> asked;
    bool restartAsked = false;
    QString failure;
};

} // namespace

class TestDialogueSim : public QObject
{
    Q_OBJECT

private slots:
    void everySeedKeepsTheOutcomesTrue()
    {
        bool single = false;
        const quint64 only = qEnvironmentVariable("TARVO_SIM_SEED").toULongLong(&single);
        bool counted = false;
        int seeds = qEnvironmentVariableIntValue("TARVO_SIM_SEEDS", &counted);
        if (!counted)
            seeds = DefaultSeeds;
        const quint64 first = single ? only : 1;
        const quint64 last = single ? only : quint64(seeds);
        QStringList broken;
        for (quint64 seed = first; seed <= last; ++seed) {
            const QString why = SeedRun(seed, single).Run();
            if (!why.isEmpty())
                broken << QStringLiteral("seed %1: %2 (replay: TARVO_SIM_SEED=%1)").arg(seed).arg(why);
        }
        for (const QString& line : broken.mid(0, 10))
            qWarning().noquote() << line;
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
        QVERIFY2(broken.isEmpty(),
                 qPrintable(
                     QStringLiteral("%1 of %2 seeds broke a rule").arg(broken.size()).arg(last - first + 1)));
    }
};

QTEST_GUILESS_MAIN(TestDialogueSim)
#include "tst_DialogueSim.moc"

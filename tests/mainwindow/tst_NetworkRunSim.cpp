#include "SimSeeds.h"
#include "SimulatedTrx.h"
#include "uClosingRun.h"
#include "uDevice.h"
#include "uModuleCommands.h"
#include "uModuleTurns.h"
#include "uNetworkPanelRun.h"
#include "uOneKeySets.h"
#include "uRecordWriter.h"
#include "uSerialModuleState.h"
#include "uWindowRecorder.h"

#include <QtTest>
#include <random>

// The window's network run (its module commands, the turns of each module, its readying, one-key
// sets and the closing run, wired as the window wires them, without widgets) against misbehaving network
// modules on a virtual clock, over thousands of seeds. Each seed draws one or two modules (slow, lossy,
// cutting and doubling their answers, deaf while they boot, falling silent, now and then refusing the
// restart) and a technician's clicks on them at random moments, many while others still run:
// "Enter Cfg Mode", one-key sets (now and then with a value the module refuses), the version, the
// restart, leaving config mode; then the window closes. Whatever the seed:
//  - no "+++" enters a running dialogue, and "a" answers a "+++" of its own handshake only;
//  - each click gets its turn and its end, and each set its one outcome line;
//  - "Enter config mode Succeed" only for a module in config mode;
//  - a set reported done was applied by the module and restarted it, with its own answer;
//  - a set word or restart reported refused was not done;
//  - the restart reached the module once a click at most;
//  - after the close the module is out of config mode or a line says it stays in it.
// A failing seed is printed; TARVO_SIM_SEED=n replays it alone with the dialogue traced.
// TARVO_SIM_SEEDS=n sets how many seeds run.
namespace {

constexpr int DefaultSeeds = SimUnderSanitizer ? 2000 : 20000;

QMap<QString, int> tally;

// The window's parts of a network run over one transport, wired as the window wires them: its
// commands, each module's turns, its readying, one-key sets and the closing run.
class WindowRun
{
public:
    // A line the window shows, for a module (null when the line names none).
    using TLine = std::function<void(TDevice* ADev, const QString& AsText, bool AbOk)>;

    WindowRun(SimulatedTrx& ATrx, TLine ALine)
        : trx(ATrx)
        , line(std::move(ALine))
        , netRun(ATrx)
        , turns(ATrx)
        , sets(ATrx)
        , closing(ATrx, sets, turns,
                  [this](TDevice* ADev, const QString& AsText, bool AbOk) { line(ADev, AsText, AbOk); })
        , recorder(nullptr, [](const TDevice&) { return QString("network"); })
        , commands(ATrx, turns, sets, closing, &netRun, nullptr, serialState, recorder, View())
    {
        trx.RegisterOnRcvStr([this](TDevice* ADev, const QString& AsText) {
            if (netRun.TextArrived(ADev, AsText))
                turns.HandshakeTextArrived(ADev);
            else
                turns.TextArrived(ADev, AsText);
        });
        trx.RegisterOnRcvQuery(
            [this](TDevice* ADev, TQueryOrder* AOrder) { commands.QueryReplied(ADev, *AOrder); });
        trx.RegisterOnRcvSave([this](TDevice* ADev, TOrder* AOrder) {
            outcomes << Outcome{ADev, AOrder->sToSendText().trimmed(), AOrder->OrderStatus()};
            commands.SetReplied(ADev, *AOrder);
        });
    }

    struct Outcome
    {
        TDevice* dev;
        QString line;
        TOrderStatus status;
    };
    QList<Outcome> outcomes;

    TModuleCommands& Commands() { return commands; }
    bool Busy() const
    {
        for (int i = 0; i < trx.Devices().Count(); ++i)
            if (turns.Busy(trx.Devices().GetItem(i)) || sets.Running(trx.Devices().GetItem(i)))
                return true;
        return false;
    }
    // The window closes: the modules are left as found first.
    void Close(std::function<void()> ADone)
    {
        if (commands.CloseRequested(ADone))
            ADone();
    }

private:
    TModuleCommands::TView View()
    {
        TModuleCommands::TView view;
        view.Hint = [](const QString&) {};
        view.Outcome = [this](const TOutcomeLine& AOutcome) { line(nullptr, AOutcome.Text, AOutcome.Ok); };
        view.ConfigModeChanged = [] {};
        view.ReadQueued = [] {};
        return view;
    }

    SimulatedTrx& trx;
    TLine line;
    TNetworkPanelRun netRun;
    TModuleTurns turns;
    TOneKeySets sets;
    TClosingRun closing;
    TSerialModuleState serialState;
    TWindowRecorder recorder;
    TModuleCommands commands;
};

class SeedRun
{
public:
    SeedRun(quint64 ASeed, bool ATrace)
        : random(ASeed * 0x9E3779B97F4A7C15ull + 5)
        , trace(ATrace)
        , trx(clock, random)
        , window(trx, [this](TDevice* ADev, const QString& AsWhat, bool AbOk) { Line(ADev, AsWhat, AbOk); })
    {
        const int modules = Between(0, 3) == 0 ? 2 : 1;
        for (int i = 0; i < modules; ++i) {
            Station station;
            station.module =
                &trx.AddModule(ASeed * 31 + quint64(i), ScriptedModule::TMode::WithConfigMode, station.dev);
            station.dev->SetDsMac(QStringLiteral("0A1B2C3D4E5%1").arg(i));
            station.module->HoldEveryWord();
            ScriptedModule::Faults faults = ScriptedModule::RandomFaults(random);
            faults.refuseRestartPercent = Between(0, 5) == 0 ? 100 : 0;
            station.module->SetFaults(faults);
            stations << station;
        }
        trx.SetTrace([this](TDevice* ADev, const QString& AsLine) { Sent(ADev, AsLine); });
    }

    QString Run()
    {
        const int clicks = int(Between(1, 6));
        qint64 at = 0;
        for (int i = 0; i < clicks; ++i) {
            at += Between(0, 15000);
            clock.At(at, [this] { Click(); });
        }
        const qint64 closeAt = at + Between(0, 60000);
        clock.At(closeAt, [this] {
            Trace(nullptr, "the window closes");
            window.Close([this] { closed = true; });
        });
        if (!clock.RunUntil([this] { return closed && !window.Busy(); }, closeAt + 1200000))
            Fail(closed ? QString("a click never ended") : QString("the close never ended"));
        // Late answers and pieces may still come; they must change nothing.
        clock.RunUntil(clock.NowMs() + 120000);
        Check();
        return failure;
    }

private:
    struct Station
    {
        TDevice* dev = nullptr;
        ScriptedModule* module = nullptr;
        int restartsAsked = 0;
        int restartsSent = 0;
        int escapesSent = 0;
        int entriesSent = 0;
        bool saidStays = false;
    };

    qint64 Between(qint64 AFrom, qint64 ATo) { return AFrom + qint64(random() % quint64(ATo - AFrom + 1)); }

    Station& StationOf(const TDevice* ADev)
    {
        for (Station& st : stations)
            if (st.dev == ADev)
                return st;
        return stations.first();
    }

    void Trace(const TDevice* ADev, const QString& AsLine)
    {
        if (trace)
            qInfo().noquote() << QStringLiteral("%1 ms, module %2: %3")
                                     .arg(clock.NowMs(), 7)
                                     .arg(ADev ? int(&StationOf(ADev) - stations.data()) : -1)
                                     .arg(AsLine);
    }

    void Fail(const QString& AsWhy)
    {
        Trace(nullptr, "BROKEN: " + AsWhy);
        if (failure.isEmpty())
            failure = AsWhy;
    }

    void Sent(TDevice* ADev, const QString& AsLine)
    {
        Trace(ADev, AsLine);
        Station& st = StationOf(ADev);
        if (AsLine == "sent +++") {
            ++st.escapesSent;
            if (!ADev->Queue().empty())
                Fail("\"+++\" went into a running dialogue");
        } else if (AsLine == "sent a") {
            if (++st.entriesSent > st.escapesSent)
                Fail("\"a\" went out without a \"+++\" of its own");
        } else if (AsLine.startsWith("sent AT+Z")) {
            if (++st.restartsSent > st.restartsAsked)
                Fail("the restart went out more often than it was clicked");
        }
    }

    void Line(TDevice* ADev, const QString& AsText, bool AbOk)
    {
        if (!ADev)
            for (const Station& st : stations)
                if (AsText.contains(st.dev->DsMac()))
                    ADev = st.dev;
        Trace(ADev, QStringLiteral("line (%1): %2").arg(AbOk ? "ok" : "not ok", AsText));
        // Tallied without the module's name.
        ++tally[QString(AsText).remove(QRegularExpression("^.*\\([0-9A-F]{12}\\): ")).section(u'-', 0, 0)];
        if (!ADev)
            return;
        Station& st = StationOf(ADev);
        if (AsText.contains("Enter config mode Succeed") && !st.module->InConfigMode())
            Fail("\"Enter config mode Succeed\" for a module out of config mode");
        if (AsText.contains("left in config mode") ||
            AsText.contains("not confirmed that the module restarted"))
            st.saidStays = true;
    }

    void Click()
    {
        Station& st = stations[int(Between(0, stations.size() - 1))];
        // The technician ticks the one module.
        for (Station& other : stations)
            other.dev->SetDbChecked(&other == &st);
        TModuleCommands& commands = window.Commands();
        switch (Between(0, 5)) {
        case 0:
            Trace(st.dev, "click: Enter Cfg Mode");
            commands.EnterConfigMode();
            break;
        case 1:
            Trace(st.dev, "click: version");
            commands.Send("AT+VER\r\n");
            break;
        case 2:
            Trace(st.dev, "click: restart");
            ++st.restartsAsked;
            commands.Send("AT+Z\r\n");
            break;
        case 3:
            Trace(st.dev, "click: leave config mode");
            commands.LeaveConfigMode();
            break;
        default: {
            TModuleCommands::TSets sets;
            for (const QString& word : QStringList{"CH", "PWR", "ADDR"})
                if (sets.isEmpty() || Between(0, 1) == 0)
                    sets.append({word, Wanted(word)});
            Trace(st.dev, "click: one-key set");
            ++st.restartsAsked;
            commands.OneKeySet(sets);
        }
        }
    }

    QString Wanted(const QString& AsWord)
    {
        if (AsWord == "CH")
            return QString::number(Between(0, 3) == 0 ? 100 : Between(0, 83));
        if (AsWord == "PWR")
            return QString::number(Between(10, 20));
        return QString::number(Between(0, 65535));
    }

    void Check()
    {
        for (const WindowRun::Outcome& outcome : window.outcomes) {
            const Station& st = StationOf(outcome.dev);
            bool applied = false;
            bool answered = false;
            for (const ScriptedModule::Handled& h : st.module->History()) {
                if (h.line != outcome.line)
                    continue;
                applied |= h.applied;
                answered |= h.answerDelivered;
            }
            if (outcome.status == osFailure && applied)
                Fail(outcome.line + " reported refused, but the module did it");
            if (outcome.status == osSuccess && (!applied || !answered))
                Fail(outcome.line + " reported done, but the module did not do or answer it");
        }
        for (const Station& st : stations)
            if (st.module->InConfigMode() && !st.saidStays)
                Fail(st.dev->DsMac() + " is left in config mode without a word");
    }

    std::mt19937_64 random;
    bool trace;
    VirtualClock clock;
    SimulatedTrx trx;
    WindowRun window;
    QList<Station> stations;
    bool closed = false;
    QString failure;
};

} // namespace

class TestNetworkRunSim : public QObject
{
    Q_OBJECT

private slots:
    void everySeedKeepsTheWindowTruthful()
    {
        const TSeedsOutcome outcome =
            RunSeeds(DefaultSeeds, [](quint64 ASeed, bool ATrace) { return SeedRun(ASeed, ATrace).Run(); });
        PrintTally(tally);
        QVERIFY2(outcome.Broken.isEmpty(), qPrintable(outcome.Summary()));
    }
};

QTEST_GUILESS_MAIN(TestNetworkRunSim)
#include "tst_NetworkRunSim.moc"

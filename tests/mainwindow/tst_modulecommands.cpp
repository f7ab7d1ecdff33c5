// The module commands: one at a time per module, a read or set never replaces orders still
// queued, nothing sent once the window has closed, and the serial module's config mode told as the
// handshake and the orders to leave it say.
#include "RecordingTrx.h"
#include "uClosingRun.h"
#include "uJobPool.h"
#include "uMainRes.h"
#include "uModuleCommands.h"
#include "uModuleTurns.h"
#include "uNetworkPanelRun.h"
#include "uOneKeySets.h"
#include "uPanelOrders.h"
#include "uRecordWriter.h"
#include "uSerialModuleState.h"
#include "uUartTrx.h"
#include "uWindowRecorder.h"

#include <QtTest>
#include <memory>

namespace {

// The exact wording the commands give as a hint when something has to wait. The tests compare it
// as text, so a change of the wording there has to be made here too.
const QString PleaseWait = QStringLiteral("Please wait a moment !");

} // namespace

// Drives a TModuleCommands over a transport that records what is sent instead of reaching a
// module. Init wires a fresh set of helpers around one device. Each test then gives commands and
// plays the module's side, through turns for answers to commands and through the handshake pool
// for the signals of entering config mode. What comes back is read from the recorded texts, the
// device's queue, the shared state and the values the view callbacks collect. Later steps may come
// only through the event loop, which is why many checks use the waiting QTRY macros.
class TestModuleCommands : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<RecordingTrx> trx;
    std::unique_ptr<TModuleTurns> turns;
    std::unique_ptr<TOneKeySets> sets;
    std::unique_ptr<TClosingRun> closing;
    std::unique_ptr<TJobPool> handshake;
    std::unique_ptr<TNetworkPanelRun> networkRun;
    // Held by value and handed to the commands, which change this very object, so a test can read
    // the mode here. Init assigns a new state before Build, or one test's mode would carry over
    // into the next.
    TSerialModuleState state;
    // No record in these tests comes to its end, so nothing is ever written.
    std::unique_ptr<TWindowRecorder> recorder;
    std::unique_ptr<TModuleCommands> commands;
    TDevice* module = nullptr;
    QStringList hints;
    QList<TOutcomeLine> outcomes;
    // Counts notifications, not modes, so a change told twice fails a test just as one not told at
    // all.
    int configChanges = 0;
    int readsQueued = 0;

    // The recorded texts in the order they were sent, without the device each went to.
    QStringList Sent() const
    {
        QStringList texts;
        for (const auto& [device, text] : trx->Sent)
            texts << text;
        return texts;
    }

    // The commands in serial mode, or in network mode over the same transport.
    void Build(bool AbNetwork)
    {
        // The old commands hold a plain pointer to networkRun, so they have to go before the next
        // line replaces it.
        commands.reset();
        networkRun = AbNetwork ? std::make_unique<TNetworkPanelRun>(*trx) : nullptr;
        TModuleCommands::TView view;
        view.Hint = [this](const QString& AsText) { hints << AsText; };
        view.Outcome = [this](const TOutcomeLine& AOutcome) { outcomes << AOutcome; };
        view.ConfigModeChanged = [this] { ++configChanges; };
        view.ReadQueued = [this] { ++readsQueued; };
        // Just one of the two pointers is set, and that makes the mode: a network run for network
        // mode, the handshake pool for serial mode.
        commands = std::make_unique<TModuleCommands>(*trx, *turns, *sets, *closing, networkRun.get(),
                                                     AbNetwork ? nullptr : handshake.get(), state, *recorder,
                                                     std::move(view));
    }

private slots:
    void init()
    {
        trx = std::make_unique<RecordingTrx>();
        module = trx->AddDevice("0A1B2C3D4E5F");
        module->SetDbChecked(true);
        AddPanelQueries(module->Orders());
        turns = std::make_unique<TModuleTurns>(*trx);
        sets = std::make_unique<TOneKeySets>(*trx);
        closing = std::make_unique<TClosingRun>(*trx, *sets, *turns, [](TDevice*, const QString&, bool) {});
        handshake = std::make_unique<TJobPool>();
        state = TSerialModuleState();
        recorder = std::make_unique<TWindowRecorder>(nullptr, [](const TDevice&) { return QString("port"); });
        hints.clear();
        outcomes.clear();
        configChanges = 0;
        readsQueued = 0;
        Build(false);
    }

    // Takes things down from user to used: the commands hold on to all the rest, closing was built
    // on sets and turns, and these on the transport, which therefore goes last.
    void cleanup()
    {
        commands.reset();
        networkRun.reset();
        closing.reset();
        sets.reset();
        turns.reset();
        handshake.reset();
        recorder.reset();
        trx.reset();
    }

    void aCommandGivenWhileAnotherRunsWaitsItsTurnAndSaysSo()
    {
        commands->Send("AT+VER\r\n");
        commands->Send("AT+NID\r\n");
        QCOMPARE(Sent(), QStringList{"AT+VER\r\n"});
        // One hint for two commands: the first went out at once, and only the second had to wait.
        QCOMPARE(hints, QStringList{PleaseWait});
        // Free text would be taken for the running command's answer: it waits too.
        commands->SendFreeText("hello");
        QCOMPARE(Sent(), QStringList{"AT+VER\r\n"});
        // The closing OK ends the turn of AT+VER. The next command then goes out without another
        // call from the test, one per finished answer.
        turns->TextArrived(module, "\r\n+VER:V1.0.2\r\nOK\r\n");
        QTRY_COMPARE(Sent(), (QStringList{"AT+VER\r\n", "AT+NID\r\n"}));
        turns->TextArrived(module, "\r\n+NID:1\r\nOK\r\n");
        QTRY_COMPARE(Sent(), (QStringList{"AT+VER\r\n", "AT+NID\r\n", "hello"}));
        // With nothing running, free text goes at once.
        commands->SendFreeText("again");
        // Checked without waiting, and "hello" was never answered: free text does not hold the
        // turn as an AT command does.
        QCOMPARE(Sent().last(), QString("again"));
    }

    void aReadOrSetNeverReplacesOrdersStillQueued()
    {
        // A single order left in the queue is enough to refuse both the read and the set. Each
        // gives its own hint and leaves the queue at one entry.
        module->Queue().push_back(module->Orders().Items(0));
        commands->Query(module);
        commands->OneKeySet({{"SPD", "3"}});
        QCOMPARE(hints, (QStringList{PleaseWait, PleaseWait}));
        QCOMPARE(int(module->Queue().size()), 1);
        QCOMPARE(readsQueued, 0);

        module->Queue().clear();
        hints.clear();
        commands->Query(module);
        // One entry for each read order that AddPanelQueries gave the module in init.
        QCOMPARE(int(module->Queue().size()), 12);
        QCOMPARE(readsQueued, 1);
        // The read's turn lasts until the transport has emptied the queue: the next command waits.
        commands->Send("AT+VER\r\n");
        QCOMPARE(hints, QStringList{PleaseWait});
        // The read only fills the queue, and nothing here empties it, so its turn stays open and
        // AT+VER is held back.
        QVERIFY(trx->Sent.empty());
    }

    void aOneKeySetWithNothingToSetSaysSoAndSendsNothing()
    {
        commands->OneKeySet({});
        // The false marks the line as a failure, so an empty set is not told as a success.
        QCOMPARE(outcomes, (QList<TOutcomeLine>{{GetResString(resSetNothing), false}}));
        QVERIFY(module->Queue().empty());
        // With the port closed nothing happens at all.
        trx->bActive = false;
        outcomes.clear();
        commands->OneKeySet({{"SPD", "3"}});
        commands->Send("AT+VER\r\n");
        QVERIFY(outcomes.isEmpty());
        QVERIFY(module->Queue().empty());
        QVERIFY(trx->Sent.empty());
    }

    void nothingIsSentOnceTheWindowHasClosed()
    {
        // No module is in config mode: the window closes at once.
        QVERIFY(commands->CloseRequested([] { QFAIL("nothing to wait for"); }));
        // The closing above was granted, and from then on commands are dropped, neither sent nor
        // queued for later.
        commands->Send("AT+VER\r\n");
        commands->Query(module);
        commands->OneKeySet({{"SPD", "3"}});
        QVERIFY(trx->Sent.empty());
        QVERIFY(module->Queue().empty());
    }

    void theSerialModulesConfigModeFollowsTheHandshakeAndTheLeaveOrder()
    {
        commands->EnterConfigMode();
        QCOMPARE(Sent(), QStringList{"+++"});
        // The handshake goes in steps: "+++" is sent, the module's "a" is answered with "a", and
        // only its OK counts as entered. The signals stand for those two answers.
        handshake->Signal(TUartTrx::SignalGotA);
        QTRY_COMPARE(Sent(), (QStringList{"+++", "a"}));
        handshake->Signal(TUartTrx::SignalGotOk);
        QTRY_COMPARE(outcomes.size(), 1);
        QCOMPARE(outcomes.first(), ConfigModeOutcome(true));
        QCOMPARE(state.ConfigMode(), TSerialModuleState::csEntered);
        QCOMPARE(configChanges, 1);

        commands->LeaveConfigMode();
        QCOMPARE(Sent().last(), QString("AT+ENTM\r\n"));
        // The mode changes as soon as the order is sent; no answer to AT+ENTM is played here.
        QCOMPARE(state.ConfigMode(), TSerialModuleState::csLeft);
        QCOMPARE(configChanges, 2);
    }

    void closingTakesTheModuleOutOfConfigModeFirst()
    {
        // Brings the answer to a set order from the transport back to the commands. Closing sends
        // AT+ENTM as such an order, and its end is learned this way.
        trx->RegisterOnRcvSave(
            [this](TDevice* ADev, TOrder* AOrder) { commands->SetReplied(ADev, *AOrder); });
        commands->EnterConfigMode();
        handshake->Signal(TUartTrx::SignalGotA);
        QTRY_COMPARE(Sent().size(), 2);
        handshake->Signal(TUartTrx::SignalGotOk);
        QTRY_COMPARE(state.ConfigMode(), TSerialModuleState::csEntered);

        bool left = false;
        // False means the window has to stay open for now; the callback tells later when it may
        // close.
        QVERIFY(!commands->CloseRequested([&left] { left = true; }));
        QCOMPARE(hints, QStringList{GetResString(resClosingStopsSets)});
        QTRY_VERIFY(Sent().contains("AT+ENTM\r\n"));
        // A second request while the modules are being told neither closes nor starts again.
        QVERIFY(!commands->CloseRequested([] { QFAIL("asked twice"); }));
        QCOMPARE(hints.size(), 1);
        // Answers the order under way, AT+ENTM. The callback runs after it, and a new request is
        // then granted at once.
        trx->PerformParseOrder(module, "\r\nOK\r\n");
        QTRY_VERIFY(left);
        QVERIFY(commands->CloseRequested([] { QFAIL("already told"); }));
        // The handshake and the leave order are already recorded, so the test compares counts
        // instead of expecting an empty list.
        const int sent = int(trx->Sent.size());
        commands->Send("AT+VER\r\n");
        QCOMPARE(int(trx->Sent.size()), sent);
    }

    // The flag is what CloseRequested should return after the text was answered: true when the
    // module is taken to be out of config mode, false when it still has to be told to leave.
    void aModuleToldToLeaveOrRestartIsNotLeftAgainOnClosing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("closesAtOnce");
        QTest::newRow("restart") << "AT+Z\r\n" << true;
        QTest::newRow("leave config mode") << "AT+ENTM\r\n" << true;
        QTest::newRow("a question leaves it in config mode") << "AT+VER\r\n" << false;
    }

    void aModuleToldToLeaveOrRestartIsNotLeftAgainOnClosing()
    {
        QFETCH(QString, text);
        QFETCH(bool, closesAtOnce);
        commands->EnterConfigMode();
        handshake->Signal(TUartTrx::SignalGotA);
        QTRY_COMPARE(Sent().size(), 2);
        handshake->Signal(TUartTrx::SignalGotOk);
        QTRY_COMPARE(state.ConfigMode(), TSerialModuleState::csEntered);
        commands->Send(text);
        QTRY_COMPARE(Sent().last(), text);
        // Each row gets the same plain OK, so a different result can only come from the text that
        // was sent.
        turns->TextArrived(module, "\r\nOK\r\n");
        QCOMPARE(commands->CloseRequested([] {}), closesAtOnce);
    }

    // Targets follow the order of the device list, not of the ticking: the second module is ticked
    // first and still comes second. Acting needs both a selected module and an active transport.
    void networkCommandsActOnTheSelectedModulesNamingEach()
    {
        module->SetDbChecked(false);
        TDevice* second = trx->AddDevice("0A1B2C3D4E60");
        Build(true);
        QVERIFY(commands->Targets().isEmpty());
        QVERIFY(!commands->CanAct());
        second->SetDbChecked(true);
        module->SetDbChecked(true);
        QCOMPARE(commands->Targets(), (QList<TDevice*>{module, second}));
        QVERIFY(commands->CanAct());
        trx->bActive = false;
        QVERIFY(!commands->CanAct());
        // The module's name is put before the text, while the text itself and its success flag
        // stay as given.
        const TOutcomeLine line = commands->ForModule(*second, {"Set success", true});
        QVERIFY2(line.Text.contains("0A1B2C3D4E60") && line.Text.endsWith("Set success"),
                 qPrintable(line.Text));
        QVERIFY(line.Ok);
    }
};

// Runs on a QCoreApplication: no widgets are needed, but the waiting checks need its event loop.
QTEST_GUILESS_MAIN(TestModuleCommands)
#include "tst_modulecommands.moc"

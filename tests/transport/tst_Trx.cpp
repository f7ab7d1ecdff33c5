#include "BareTrx.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <stdexcept>

namespace {

// Time that moves only when the test moves it; its timers never fire, the test steps by hand.
class ManualClock : public ITrxClock
{
public:
    explicit ManualClock(const qint64& ANow)
        : now(ANow)
    {}
    qint64 NowMs() const override { return now; }
    std::unique_ptr<ITrxTimer> CreateTimer(QObject&, const QString& AsName, std::function<void()>) override
    {
        auto timer = std::make_unique<InertTimer>();
        timers[AsName] = timer.get();
        return timer;
    }
    // The transport posts nothing; run at once, a posted job would still run.
    void Post(QObject&, std::function<void()> AJob) override { AJob(); }
    bool IsActive(const QString& AsName) const { return timers.value(AsName) && timers[AsName]->IsActive(); }

private:
    struct InertTimer : ITrxTimer
    {
        void Start(qint64) override { active = true; }
        void Stop() override { active = false; }
        bool IsActive() const override { return active; }
        bool active = false;
    };
    const qint64& now;
    QHash<QString, InertTimer*> timers;
};

// A transport whose wire is a list: it records every transmission and lets the test answer it at
// once, inside the send, as a module does within the post-send wait.
class FakeTrx : public BareTrx
{
public:
    using TReplier = std::function<QString(const QString& AsSent)>;

    FakeTrx(quint32 AiIntervalMs, int AiReSendNum, int AiDevices = 1)
        : BareTrx(nullptr, AiIntervalMs, AiReSendNum)
    {
        for (int i = 0; i < AiDevices; ++i)
            Devices().Add()->SetDbChecked(true);
    }

    // Time moves only when the test moves it.
    void UseTestClock() { UseClock(clock); }
    // One tick of the queue, one interval after the last.
    void Tick()
    {
        now += iTmrIntervalMs();
        tmrSendTimer();
    }

    qint64 now = 0;
    ManualClock clock{now};
    QStringList sent;
    QList<TDevice*> sentTo;
    QList<qint64> sentAt;
    TReplier replier; // empty answer: the module stays silent

protected:
    // The send is recorded before the answer is given, because PerformParseOrder may send the next
    // order from within this call. Recording afterwards would list nested sends ahead of the one
    // that caused them.
    void DoSendText(TDevice* ADev, const QString& AsStr) override
    {
        sent << AsStr;
        sentTo << ADev;
        sentAt << now;
        const QString answer = replier ? replier(AsStr) : QString();
        if (!answer.isEmpty())
            PerformParseOrder(ADev, answer);
    }
};

// One outcome as a callback delivered it. The status is copied, so a later change to the order
// does not alter the record.
struct Report
{
    QString cmdWord;
    TOrderStatus status;
    bool operator==(const Report& other) const { return cmdWord == other.cmdWord && status == other.status; }
};

// Answers every query with a value and every set or management order with OK, except the words
// listed, which get an error.
FakeTrx::TReplier ModuleAnswering(const QStringList& AFailingWords = {})
{
    // The word list is captured by value, since the returned function outlives the argument.
    return [AFailingWords](const QString& AsSent) {
        // Cuts the "AT+" prefix and the line end, then the value of a set: "AT+CH=10\r\n" becomes
        // "CH=10" and then "CH".
        QString word = AsSent.mid(3).trimmed();
        const int eq = word.indexOf(u'=');
        const bool isSet = eq >= 0;
        if (isSet)
            word.truncate(eq);
        // Tested before the kind of order, so a listed word fails as a query, a set or a
        // management order alike.
        if (AFailingWords.contains(word))
            return QStringLiteral("\r\nERR:-1\r\n");
        if (isSet || word == QLatin1String("Z"))
            return QStringLiteral("\r\nOK\r\n");
        // The placeholder is filled twice: "AT+CH\r\n" is answered with the line "+CH:v-CH" and
        // then OK, so a value shows which query it belongs to.
        return QStringLiteral("\r\n+%1:v-%1\r\n\r\nOK\r\n").arg(word);
    };
}

// An hour is far longer than a test runs, so the real timer stays out of the way. MakeTrx also
// takes this value as the sign to install the test clock.
constexpr quint32 NeverTicks = 3600 * 1000; // ticks are driven by hand through tmrSendTimer

// Modules behind a test clock: each answers every transmission it gets after its own answer time
// (so an order sent twice is answered twice), in pieces if asked, or never.
class TimedModules
{
public:
    struct Module
    {
        int answerMs = -1; // -1: silent
        FakeTrx::TReplier replier = ModuleAnswering();
        int splitAfterChars = 0; // > 0: the answer comes in two pieces ...
        int pieceGapMs = 0;      // ... this far apart
    };

    explicit TimedModules(FakeTrx& ATrx)
        : trx(ATrx)
    {}

    void Set(TDevice* ADev, Module AModule) { modules[ADev] = std::move(AModule); }

    // Moves the clock to AUntilMs in steps of 10 ms: answers that are due arrive, then the queue
    // takes its step.
    void RunUntil(qint64 AUntilMs)
    {
        // The order within a step matters. Answers due now arrive before the queue decides on a
        // re-send, so a reply landing exactly at the end of the interval still counts as in time.
        // Whatever the queue then sends is given its arrival time before the clock moves on.
        while (trx.now < AUntilMs) {
            trx.now += 10;
            Deliver();
            trx.tmrSendTimer();
            Schedule();
        }
    }

    QList<qint64> SendTimes(TDevice* ADev, const QString& AsText = {}) const
    {
        QList<qint64> times;
        // An empty text matches every transmission to the device; otherwise the whole string must
        // be equal, line end included.
        for (int i = 0; i < trx.sent.size(); ++i)
            if (trx.sentTo[i] == ADev && (AsText.isEmpty() || trx.sent[i] == AsText))
                times << trx.sentAt[i];
        return times;
    }

private:
    struct Arrival
    {
        qint64 at;
        TDevice* dev;
        QString text;
    };

    // Turns transmissions into future arrivals. The index lives on between calls, so a
    // transmission is handled once, and silent modules' entries are passed over for good.
    void Schedule()
    {
        for (; scheduled < trx.sent.size(); ++scheduled) {
            TDevice* dev = trx.sentTo[scheduled];
            // A device that was not given a module gets a default one here, which is silent.
            const Module& module = modules[dev];
            if (module.answerMs < 0)
                continue;
            const QString answer = module.replier(trx.sent[scheduled]);
            // Counted from the moment of sending, not from now, so a re-send gets its own answer
            // one answer time after it.
            const qint64 at = trx.sentAt[scheduled] + module.answerMs;
            if (module.splitAfterChars > 0) {
                // With an answer time of 20, a gap of 150 and a send at 10, the first piece
                // arrives at 30 and the rest at 180.
                arrivals << Arrival{at, dev, answer.left(module.splitAfterChars)}
                         << Arrival{at + module.pieceGapMs, dev, answer.mid(module.splitAfterChars)};
            } else {
                arrivals << Arrival{at, dev, answer};
            }
        }
    }

    void Deliver()
    {
        // The sort is stable so that texts due at the same moment keep the order in which they
        // were scheduled, which matters for replies told apart by order alone.
        std::stable_sort(arrivals.begin(), arrivals.end(),
                         [](const Arrival& a, const Arrival& b) { return a.at < b.at; });
        while (!arrivals.isEmpty() && arrivals.first().at <= trx.now) {
            // The arrival is taken out of the list before it is parsed, because the reply may
            // trigger a send and Schedule then appends to the same list.
            const Arrival arrival = arrivals.takeFirst();
            trx.PerformParseOrder(arrival.dev, arrival.text);
            Schedule();
        }
    }

    FakeTrx& trx;
    QHash<TDevice*, Module> modules;
    QList<Arrival> arrivals;
    int scheduled = 0;
};

const QStringList TwelveWords = {"WMODE", "RSNUM", "TMODE", "SLOT", "PMODE", "WTM",
                                 "UART",  "SPD",   "CH",    "ADDR", "FEC",   "PWR"};

} // namespace

class TestTrx : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeTrx> trx;
    // Points into the transport that MakeTrx or MakeTimedTrx made last. A test that replaces trx
    // directly has to fetch its devices from the new one.
    TDevice* dev = nullptr;
    QList<Report> reports;

    void MakeTrx(quint32 AiIntervalMs, int AiReSendNum)
    {
        trx = std::make_unique<FakeTrx>(AiIntervalMs, AiReSendNum);
        // With any other interval the transport keeps its real clock and timer, as the test of the
        // queue parameters needs.
        if (AiIntervalMs == NeverTicks)
            trx->UseTestClock();
        dev = trx->GetCurrentDev();
        reports.clear();
        trx->RegisterOnRcvQuery([this](TDevice*, TQueryOrder* o) {
            reports << Report{o->sCmdWord(), o->OrderStatus()};
        });
        // Set and management orders share this callback, so the word is taken from the general
        // order by CmdWordOf.
        trx->RegisterOnRcvSave([this](TDevice*, TOrder* o) {
            reports << Report{CmdWordOf(*o), o->OrderStatus()};
        });
    }

    void Queue(TOrder* AOrder) { dev->Queue().push_back(AOrder); }

    // A transport of two devices on the test clock, with the default interval and re-send limit.
    void MakeTimedTrx(int AiDevices)
    {
        trx = std::make_unique<FakeTrx>(TTrx::DefaultTmrIntervalMs, TTrx::DefaultReSendNum, AiDevices);
        trx->UseTestClock();
        dev = trx->Devices().GetItem(0);
        reports.clear();
        trx->RegisterOnRcvQuery([this](TDevice*, TQueryOrder* o) {
            reports << Report{o->sCmdWord(), o->OrderStatus()};
        });
        trx->RegisterOnRcvSave([this](TDevice*, TOrder* o) {
            reports << Report{CmdWordOf(*o), o->OrderStatus()};
        });
    }

private slots:
    // Qt Test calls this before each test function and each data row, so no queue or report
    // carries over.
    void init() { MakeTrx(NeverTicks, 3); }

    void successSendsTheNextQueuedOrderAtOnce()
    {
        trx->replier = ModuleAnswering();
        for (const char* word : {"WMODE", "CH", "PWR"})
            Queue(dev->Orders().AddQuery(QString::fromLatin1(word)));

        // One tick is enough for three orders: the fake answers inside the send, and each success
        // sends the next order from within the parsing of the reply.
        trx->Tick();

        QCOMPARE(trx->sent, (QStringList{"AT+WMODE\r\n", "AT+CH\r\n", "AT+PWR\r\n"}));
        QCOMPARE(reports, (QList<Report>{{"WMODE", osSuccess}, {"CH", osSuccess}, {"PWR", osSuccess}}));
        QCOMPARE(static_cast<TQueryOrder*>(dev->Orders().Items(1))->Params().sParamsQueried(),
                 QString("v-CH"));
        QVERIFY(dev->Queue().empty());
    }

    // One module's answer moves its own queue on; a module still waiting is not sent its order again
    // before its interval is over, or it would answer twice and its second answer would be judged
    // against its next order.
    void answerMovesOnlyTheAnsweringDevice()
    {
        trx = std::make_unique<FakeTrx>(NeverTicks, 3, 2);
        trx->UseTestClock();
        TDevice* first = trx->Devices().GetItem(0);
        TDevice* second = trx->Devices().GetItem(1);
        for (TDevice* device : {first, second})
            for (const char* word : {"WMODE", "CH"})
                device->Queue().push_back(device->Orders().AddQuery(QString::fromLatin1(word)));

        trx->Tick();
        // A single tick serves both devices, sending the front order of each queue.
        QCOMPARE(trx->sentTo, (QList<TDevice*>{first, second}));

        trx->PerformParseOrder(first, "\r\n+WMODE:FP\r\n\r\nOK\r\n");
        QCOMPARE(trx->sent.mid(2), QStringList{"AT+CH\r\n"});
        QCOMPARE(trx->sentTo.mid(2), QList<TDevice*>{first});
        TOrder* waiting = second->Queue().front();
        // The order has been sent once and the count is still 0, so it counts repeats rather than
        // transmissions.
        QCOMPARE(waiting->iSendedNum(), 0);

        trx->PerformParseOrder(second, "\r\n+WMODE:TRANS\r\n\r\nOK\r\n");
        QCOMPARE(trx->sentTo.mid(3), QList<TDevice*>{second});
        QCOMPARE(trx->sent.mid(3), QStringList{"AT+CH\r\n"});
    }

    void failedSetEmptiesTheQueue()
    {
        trx->replier = ModuleAnswering({"CH"});
        TOrder* last = nullptr;
        for (auto [word, value] : {std::pair{"ADDR", "5"}, {"CH", "10"}, {"PWR", "20"}})
            Queue(last = dev->Orders().AddSave(QString::fromLatin1(word), QString::fromLatin1(value)));

        trx->Tick();
        // The second tick gives a leftover order the chance to go out; the two entries in sent
        // show that PWR was dropped.
        trx->Tick();

        QCOMPARE(trx->sent, (QStringList{"AT+ADDR=5\r\n", "AT+CH=10\r\n"}));
        QCOMPARE(reports, (QList<Report>{{"ADDR", osSuccess}, {"CH", osFailure}}));
        QVERIFY(dev->Queue().empty());
        QCOMPARE(last->OrderStatus(), osUnExecuted);
    }

    void failedManagementOrderLetsTheQueueGoOn()
    {
        trx->replier = ModuleAnswering({"Z"});
        Queue(dev->Orders().AddManager("Z"));
        Queue(dev->Orders().AddQuery("WMODE"));

        // Unlike a failed set, the error to Z does not clear the queue, and WMODE follows within
        // the same tick.
        trx->Tick();

        QCOMPARE(trx->sent, (QStringList{"AT+Z\r\n", "AT+WMODE\r\n"}));
        QCOMPARE(reports, (QList<Report>{{"Z", osFailure}, {"WMODE", osSuccess}}));
        QVERIFY(dev->Queue().empty());
    }

    // Each wait that passes unanswered doubles the next (the device is slower than its wait): an
    // unanswered order goes out at the first tick and after 1, 2 and 4 s more, and is declared timed
    // out 8 s after its last transmission. A restart is never sent twice: it waits as long and ends
    // not confirmed.
    void unansweredOrderTimesOut_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QList<qint64>>("sentAt");
        QTest::addColumn<int>("reported"); // -1: nothing is reported
        const QList<qint64> fourTimes{1000, 2000, 4000, 8000};
        QTest::newRow("query") << int(ocQueryOrder) << "WMODE" << fourTimes << int(osRequestTimedOut);
        QTest::newRow("set") << int(ocSaveOrder) << "CH" << fourTimes << int(osRequestTimedOut);
        QTest::newRow("restart") << int(ocManagerOrder) << "Z" << QList<qint64>{1000} << int(osNotConfirmed);
        QTest::newRow("factory reset")
            << int(ocManagerOrder) << "RELD" << QList<qint64>{1000} << int(osNotConfirmed);
        QTest::newRow("other management order, silently") << int(ocManagerOrder) << "VER" << fourTimes << -1;
    }

    void unansweredOrderTimesOut()
    {
        QFETCH(int, kind);
        QFETCH(QString, word);
        QFETCH(QList<qint64>, sentAt);
        QFETCH(int, reported);
        MakeTimedTrx(1);
        TOrder* order = nullptr;
        if (kind == ocQueryOrder)
            order = dev->Orders().AddQuery(word);
        else if (kind == ocSaveOrder)
            order = dev->Orders().AddSave(word, "10");
        else
            order = dev->Orders().AddManager(word);
        Queue(order);
        Queue(dev->Orders().AddQuery("PWR"));
        qint64 reportedAt = -1;
        trx->RegisterOnRcvQuery([&](TDevice*, TQueryOrder* o) {
            reports << Report{o->sCmdWord(), o->OrderStatus()};
            reportedAt = trx->now;
        });
        trx->RegisterOnRcvSave([&](TDevice*, TOrder* o) {
            reports << Report{CmdWordOf(*o), o->OrderStatus()};
            reportedAt = trx->now;
        });

        while (trx->now < 15000)
            trx->Tick();
        QCOMPARE(order->OrderStatus(), osWaitResult);
        trx->Tick();
        QVERIFY(order->OrderStatus() != osWaitResult);
        QVERIFY(reports.isEmpty());
        trx->Tick();

        QCOMPARE(trx->sentAt, sentAt);
        QCOMPARE(QSet<QString>(trx->sent.begin(), trx->sent.end()).size(), 1);
        if (reported < 0) {
            QVERIFY(reports.isEmpty());
        } else {
            QCOMPARE(reports, (QList<Report>{{word, TOrderStatus(reported)}}));
            QCOMPARE(reportedAt, qint64(17000));
        }
        QVERIFY(dev->Queue().empty());
    }

    void queueParamsSetTheTickAndTheReSendLimit()
    {
        MakeTrx(TTrx::DefaultTmrIntervalMs, TTrx::DefaultReSendNum);
        // With no re-sends the order goes out at about 500 ms, is marked timed out at about 1000
        // and is reported at about 1500. The lower bounds of 450 and 1400 leave room for a timer
        // that fires slightly early.
        trx->SetQueueParams(500, 0);
        TOrder* order = dev->Orders().AddQuery("WMODE");
        Queue(order);
        QElapsedTimer clock;
        clock.start();

        // The QTRY macros run the event loop, without which the real timer would not fire.
        QTRY_COMPARE_WITH_TIMEOUT(trx->sent.size(), 1, 1000);
        QVERIFY2(clock.elapsed() >= 450, qPrintable(QString::number(clock.elapsed())));
        QTRY_COMPARE_WITH_TIMEOUT(order->OrderStatus(), osRequestTimedOut, 1000);
        QTRY_COMPARE_WITH_TIMEOUT(reports.size(), 1, 1000);
        QVERIFY2(clock.elapsed() >= 1400, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(trx->sent.size(), 1);
        QVERIFY(dev->Queue().empty());
    }

    void echoAloneLeavesTheOrderWaiting()
    {
        QStringList received;
        trx->RegisterOnRcvStr([&](TDevice*, const QString& s) { received << s; });
        trx->replier = [](const QString& AsSent) { return AsSent; };
        TOrder* order = dev->Orders().AddQuery("WMODE");
        Queue(order);

        trx->Tick();

        // The echo still reaches the listener for received text, although it settles nothing for
        // the order.
        QCOMPARE(received, QStringList{"AT+WMODE\r\n"});
        QCOMPARE(order->OrderStatus(), osWaitResult);
        QVERIFY(reports.isEmpty());
        QCOMPARE(dev->Queue().size(), size_t(1));
    }

    void receivedTextIsEightBit()
    {
        QString received;
        trx->RegisterOnRcvStr([&](TDevice*, const QString& s) { received = s; });
        // The bytes spell U+00E9, U+20AC and a control character. The first fits in eight bits and
        // stays, the second does not and becomes a question mark, and the control character passes
        // through.
        trx->PerformParseOrder(dev, QString::fromUtf8("\xC3\xA9\xE2\x82\xAC\x01"));
        QCOMPARE(received, QString::fromUtf8("\xC3\xA9?\x01"));
    }

    void batchSendSkipsUnexpandedQueriesAndLeavesStatuses()
    {
        TOrders orders;
        orders.AddQuery("WMODE");
        // The expand flag makes the difference between the two queries; the set and the management
        // order go out without it.
        orders.AddQuery("CH")->SetbExpand(true);
        orders.AddSave("PWR", "20");
        orders.AddManager("Z");

        trx->SendOrdersToDev(dev, orders, 3, 100);

        QCOMPARE(trx->sent, (QStringList{"AT+CH\r\n", "AT+PWR=20\r\n", "AT+Z\r\n"}));
        for (int i = 0; i < orders.Count(); ++i)
            QCOMPARE(orders.Items(i)->OrderStatus(), osUnExecuted);
    }

    void sendsToSelectedDevicesGoInListOrder()
    {
        trx = std::make_unique<FakeTrx>(NeverTicks, 3, 3);
        trx->Devices().GetItem(1)->SetDbChecked(false);
        trx->SendStrToDevs("+++");
        // A null order adds nothing to the wire: the two entries checked below are both from the
        // string.
        trx->SendOrderToDevs(nullptr);
        QCOMPARE(trx->sent, (QStringList{"+++", "+++"}));
        QCOMPARE(trx->sentTo, (QList<TDevice*>{trx->Devices().GetItem(0), trx->Devices().GetItem(2)}));
    }

    void emptyDeviceListSendsNothing()
    {
        trx = std::make_unique<FakeTrx>(NeverTicks, 3, 0);
        trx->Tick();
        trx->SendStrToDevs("+++");
        // A null device is accepted and ignored, which matters because GetCurrentDev returns null
        // for an empty list.
        trx->SendStrToDev(nullptr, "+++");
        QVERIFY(trx->sent.isEmpty());
    }

    void throwingHandlerLeavesTheTimerRunning()
    {
        QVERIFY(trx->clock.IsActive("tmrSend"));
        trx->replier = ModuleAnswering();
        trx->RegisterOnRcvQuery([](TDevice*, TQueryOrder*) { throw std::runtime_error("handler failed"); });
        Queue(dev->Orders().AddQuery("WMODE"));

        QVERIFY_THROWS_EXCEPTION(std::runtime_error, trx->tmrSendTimer());
        QVERIFY(trx->clock.IsActive("tmrSend"));
    }

    // A module slower than the interval is sent its first order again and answers both
    // transmissions. Its second answer belongs to that order, not to the next. The wait doubles
    // until an order sent once is answered in it (only such an answer is timed); from then on the
    // re-send wait follows the module and nothing is sent twice.
    void slowModuleIsReadCompletely_data()
    {
        QTest::addColumn<int>("answerMs");
        QTest::addColumn<int>("firstOrderSends");
        QTest::addColumn<int>("allSends");
        QTest::newRow("in time") << 500 << 1 << 12;
        QTest::newRow("1.5 s") << 1500 << 2 << 13;
        QTest::newRow("2.5 s") << 2500 << 2 << 14;
        QTest::newRow("5.5 s") << 5500 << 3 << 15;
    }

    void slowModuleIsReadCompletely()
    {
        QFETCH(int, answerMs);
        QFETCH(int, firstOrderSends);
        QFETCH(int, allSends);
        MakeTimedTrx(1);
        TimedModules lan(*trx);
        lan.Set(dev, {answerMs});
        for (const QString& word : TwelveWords)
            Queue(dev->Orders().AddQuery(word));

        lan.RunUntil(12 * (answerMs + 1000) + 10000);

        QList<Report> expected;
        for (const QString& word : TwelveWords)
            expected << Report{word, osSuccess};
        QCOMPARE(reports, expected);
        for (int i = 0; i < TwelveWords.size(); ++i)
            QCOMPARE(static_cast<TQueryOrder*>(dev->Orders().Items(i))->Params().sParamsQueried(),
                     "v-" + TwelveWords[i]);
        QCOMPARE(lan.SendTimes(dev, "AT+WMODE\r\n").size(), firstOrderSends);
        QCOMPARE(trx->sent.size(), allSends);
        // A module that answers in time gets the traffic it always got: the first order at the tick,
        // each further one the moment the answer before it is in.
        if (firstOrderSends == 1)
            for (int i = 1; i < trx->sentAt.size(); ++i)
                QCOMPARE(trx->sentAt[i] - trx->sentAt[i - 1], qint64(answerMs));
    }

    // Set orders are answered by a bare OK or ERR, so only the order of answers tells whose they are.
    void slowModuleSetOutcomesStayWithTheirOrders_data()
    {
        QTest::addColumn<int>("answerMs");
        QTest::newRow("in time") << 300;
        QTest::newRow("1.5 s") << 1500;
        QTest::newRow("2.5 s") << 2500;
    }

    void slowModuleSetOutcomesStayWithTheirOrders()
    {
        QFETCH(int, answerMs);
        MakeTimedTrx(1);
        TimedModules lan(*trx);
        // The failing order stands last so that a shift shows. At 1.5 s ADDR draws two OKs; if the
        // second were taken for CH, the OK for CH would pass to PWR and hide its error.
        lan.Set(dev, {answerMs, ModuleAnswering({"PWR"})});
        for (auto [word, value] : {std::pair{"ADDR", "5"}, {"CH", "10"}, {"PWR", "99"}})
            Queue(dev->Orders().AddSave(QString::fromLatin1(word), QString::fromLatin1(value)));

        lan.RunUntil(30000);

        QCOMPARE(reports, (QList<Report>{{"ADDR", osSuccess}, {"CH", osSuccess}, {"PWR", osFailure}}));
    }

    // An answer from one device never moves another device's times: the silent one is sent its
    // order after waits of 1, 2 and 4 s and reported 16 s after its first transmission.
    void silentDeviceKeepsItsOwnTimesBesideABusyOne()
    {
        MakeTimedTrx(2);
        TDevice* busy = trx->Devices().GetItem(0);
        TDevice* silent = trx->Devices().GetItem(1);
        TimedModules lan(*trx);
        lan.Set(busy, {900});
        for (const QString& word : TwelveWords)
            busy->Queue().push_back(busy->Orders().AddQuery(word));
        silent->Queue().push_back(silent->Orders().AddQuery("WMODE"));
        qint64 reportedAt = -1;
        trx->RegisterOnRcvQuery([&](TDevice* d, TQueryOrder* o) {
            reports << Report{o->sCmdWord(), o->OrderStatus()};
            if (d == silent)
                reportedAt = trx->now;
        });

        lan.RunUntil(20000);

        const QList<qint64> sends = lan.SendTimes(silent);
        QCOMPARE(sends.size(), 4);
        for (int i = 1; i < sends.size(); ++i)
            QCOMPARE(sends[i] - sends[i - 1], qint64(TTrx::DefaultTmrIntervalMs) << (i - 1));
        QCOMPARE(reportedAt - sends.first(), qint64(16000));
        QCOMPARE(static_cast<TQueryOrder*>(silent->Orders().Items(0))->OrderStatus(), osRequestTimedOut);
        QCOMPARE(reports.count(Report{"WMODE", osSuccess}), 1);
        QCOMPARE(lan.SendTimes(busy).size(), TwelveWords.size());
        QCOMPARE(int(std::count_if(reports.begin(), reports.end(),
                                   [](const Report& r) { return r.status == osSuccess; })),
                 TwelveWords.size());
    }

    void replyInPiecesIsJudgedWhole_data()
    {
        QTest::addColumn<int>("splitAfter");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("value");
        // Ten characters end after the "F" of "FP", so judging the first piece alone would store
        // half a value.
        QTest::newRow("value split") << 10 << "\r\n+WMODE:FP\r\n\r\nOK\r\n" << int(osSuccess) << "FP";
        QTest::newRow("before the OK") << 12 << "\r\n+WMODE:FP\r\n\r\nOK\r\n" << int(osSuccess) << "FP";
        // The first piece is "ERR:-", an error without its number. No value is stored, so the
        // expected one is empty.
        QTest::newRow("error code split") << 5 << "ERR:-4\r\n" << int(osFailure) << "";
        // The cut falls exactly after the echo, so the first piece holds no part of the reply
        // proper.
        QTest::newRow("echo, then reply") << 10 << "AT+WMODE\r\n+WMODE:TRANS\r\nOK\r\n"
                                          << int(osSuccess) << "TRANS";
    }

    void replyInPiecesIsJudgedWhole()
    {
        QFETCH(int, splitAfter);
        QFETCH(QString, answer);
        QFETCH(int, status);
        QFETCH(QString, value);
        MakeTimedTrx(1);
        TimedModules lan(*trx);
        lan.Set(dev, {20, [answer](const QString&) { return answer; }, splitAfter, 150});
        auto* order = dev->Orders().AddQuery("WMODE");
        Queue(order);

        lan.RunUntil(3000);

        // One report in the list also shows that the first piece did not settle the order early.
        QCOMPARE(reports, (QList<Report>{{"WMODE", TOrderStatus(status)}}));
        QCOMPARE(order->Params().sParamsQueried(), value);
        QCOMPARE(trx->sent.size(), 1);
    }

    // Part of a reply came and the rest never does: the order is not sent again (that would only
    // draw another reply) and what came is judged when the order's time is up.
    void unfinishedReplyIsJudgedAtTheTimeOut()
    {
        MakeTimedTrx(1);
        TimedModules lan(*trx);
        lan.Set(dev, {20, [](const QString&) { return QStringLiteral("\r\n+WMODE:FP"); }});
        auto* order = dev->Orders().AddQuery("WMODE");
        // A value from before makes it visible that the unfinished one is not stored.
        order->Params().SetsParamsQueried("old");
        Queue(order);

        // The piece arrived at 30 ms, yet at 3.5 s the order is still open; its outcome falls
        // between here and 6 s.
        lan.RunUntil(3500);
        QVERIFY(reports.isEmpty());
        lan.RunUntil(6000);

        // Text did arrive, so the outcome is a failure and not a time-out.
        QCOMPARE(reports, (QList<Report>{{"WMODE", osFailure}}));
        QCOMPARE(order->Params().sParamsQueried(), QString("old"));
        QCOMPARE(trx->sent.size(), 1);
    }

    void answerNamingAnotherWordIsNotTheWaitingOrders()
    {
        auto* order = dev->Orders().AddQuery("WMODE");
        Queue(order);
        trx->Tick();

        // A complete reply with its OK is still passed over when the word differs. The match
        // ignores case, as the "+wmode" reply below is accepted.
        trx->PerformParseOrder(dev, "\r\n+RSNUM:3\r\n\r\nOK\r\n");
        QCOMPARE(order->OrderStatus(), osWaitResult);
        trx->PerformParseOrder(dev, "\r\n+wmode:FP\r\nOK\r\n");

        QCOMPARE(reports, (QList<Report>{{"WMODE", osSuccess}}));
        QCOMPARE(order->Params().sParamsQueried(), QString("FP"));
    }

    // Two replies in one piece, as a module that answered a re-send at once delivers them.
    void twoRepliesInOnePieceAreTakenOneByOne()
    {
        MakeTimedTrx(1);
        for (const char* word : {"WMODE", "CH"})
            Queue(dev->Orders().AddQuery(QString::fromLatin1(word)));
        trx->tmrSendTimer();
        trx->now += 1000;
        trx->tmrSendTimer(); // WMODE again: it owes two answers now
        trx->now += 100;

        // The first reply settles WMODE and sends CH at once. The second answers the re-send and
        // must be used up there, or it would be judged against CH, which has only just gone out.
        trx->PerformParseOrder(dev, "+WMODE:FP\r\nOK\r\n+WMODE:FP\r\nOK\r\n");

        QCOMPARE(reports, (QList<Report>{{"WMODE", osSuccess}}));
        QCOMPARE(trx->sent.last(), QString("AT+CH\r\n"));
        trx->PerformParseOrder(dev, "+CH:7\r\nOK\r\n");
        QCOMPARE(reports, (QList<Report>{{"WMODE", osSuccess}, {"CH", osSuccess}}));
    }

    // Moves the test clock in steps of 100 ms, the queue stepping at each, until ADone holds.
    void RunUntilDone(const std::function<bool()>& ADone, qint64 AiWithinMs = 60000)
    {
        const qint64 end = trx->now + AiWithinMs;
        while (!ADone() && trx->now < end) {
            trx->now += 100;
            trx->tmrSendTimer();
        }
        QVERIFY2(ADone(), "not within the time");
    }

    // A module that answers every transmission after 5.5 s (wake-up power mode) and refuses PWR=99:
    // whether CH=5 gets its answer in its waits or times out, the late OKs of its transmissions
    // never count for PWR, whose own ERR:-4 is its outcome.
    void lateOkNeverDecidesTheNextOrder_data()
    {
        QTest::addColumn<int>("reSends");
        QTest::addColumn<int>("chOutcome");
        QTest::newRow("CH answered in its waits") << 3 << int(osSuccess);
        QTest::newRow("CH timed out") << 1 << int(osRequestTimedOut);
    }

    void lateOkNeverDecidesTheNextOrder()
    {
        QFETCH(int, reSends);
        QFETCH(int, chOutcome);
        MakeTimedTrx(1);
        trx->SetQueueParams(TTrx::DefaultTmrIntervalMs, reSends);
        TimedModules lan(*trx);
        lan.Set(dev, {5500, [](const QString& AsSent) {
                          return AsSent.startsWith("AT+PWR=99") ? QStringLiteral("\r\nERR:-4\r\n")
                                                                : ModuleAnswering()(AsSent);
                      }});
        Queue(dev->Orders().AddSave("CH", "5"));
        while (reports.isEmpty() && trx->now < 30000)
            lan.RunUntil(trx->now + 100);
        QCOMPARE(reports, (QList<Report>{{"CH", TOrderStatus(chOutcome)}}));

        Queue(dev->Orders().AddSave("PWR", "99"));
        lan.RunUntil(trx->now + 60000);

        QCOMPARE(reports, (QList<Report>{{"CH", TOrderStatus(chOutcome)}, {"PWR", osFailure}}));
        QVERIFY(!dev->Dialogue().bInDoubt);
    }

    // However the line lost step, the next order waits for a probe whose answer names its word;
    // a bare OK before it is nobody's answer, and the order then gets its own.
    void lineOutOfStepIsBroughtBackBeforeTheNextOrder_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QList<Report>>("before");
        QTest::newRow("order timed out") << "timed out" << QList<Report>{{"CH", osRequestTimedOut}};
        QTest::newRow("order withdrawn while waiting") << "withdrawn" << QList<Report>{};
        QTest::newRow("reply cut short") << "cut" << QList<Report>{{"CH", osRequestTimedOut}};
        QTest::newRow("late answer never came") << "owed" << QList<Report>{{"CH", osSuccess}};
        QTest::newRow("restart unanswered") << "restart" << QList<Report>{{"Z", osNotConfirmed}};
    }

    void lineOutOfStepIsBroughtBackBeforeTheNextOrder()
    {
        QFETCH(QString, how);
        QFETCH(QList<Report>, before);
        MakeTimedTrx(1);
        TOrder* first = how == "restart" ? static_cast<TOrder*>(dev->Orders().AddManager("Z"))
                                         : dev->Orders().AddSave("CH", "5");
        Queue(first);
        trx->tmrSendTimer();
        if (how == "withdrawn") {
            trx->now += 500;
            dev->Queue().clear();
        } else if (how == "cut") {
            trx->PerformParseOrder(dev, "\r\nO");
        } else if (how == "owed") {
            RunUntilDone([&] { return trx->sent.size() == 2; });
            trx->PerformParseOrder(dev, "\r\nOK\r\n");
        }
        if (!before.isEmpty())
            RunUntilDone([&] { return !reports.isEmpty(); });
        QCOMPARE(reports, before);
        const qsizetype sentBefore = trx->sent.size();

        Queue(dev->Orders().AddSave("PWR", "99"));
        RunUntilDone([&] { return trx->sent.size() > sentBefore; });
        QCOMPARE(trx->sent.mid(sentBefore), QStringList{"AT+VER\r\n"});
        trx->PerformParseOrder(dev, "\r\nOK\r\n");
        QCOMPARE(trx->sent.size(), sentBefore + 1);
        trx->PerformParseOrder(dev, "\r\n+VER:V1.0");
        trx->PerformParseOrder(dev, ".2\r\nOK\r\n");
        QCOMPARE(trx->sent.mid(sentBefore + 1), QStringList{"AT+PWR=99\r\n"});
        trx->PerformParseOrder(dev, "\r\nERR:-4\r\n");

        before << Report{"PWR", osFailure};
        QCOMPARE(reports, before);
        QCOMPARE(trx->sent.count("AT+Z\r\n"), how == "restart" ? 1 : 0);
    }

    // A device that does not answer the probe either is sent nothing more: its orders end timed
    // out at once, until it is heard again, when a probe comes first once more.
    void unreachableDeviceIsSentNothingUntilHeardAgain()
    {
        MakeTimedTrx(1);
        Queue(dev->Orders().AddQuery("CH"));
        RunUntilDone([&] { return !reports.isEmpty(); });
        Queue(dev->Orders().AddQuery("PWR"));
        RunUntilDone([&] { return reports.size() == 2; }, 120000);
        // Each probe asks a word no late answer is owed for, so that its answer is its own.
        QCOMPARE(trx->sent.mid(trx->sent.size() - 4),
                 (QStringList{"AT+VER\r\n", "AT+NID\r\n", "AT+WMODE\r\n", "AT+RSNUM\r\n"}));
        QVERIFY(dev->Dialogue().bUnreachable);
        const qsizetype sentBefore = trx->sent.size();

        Queue(dev->Orders().AddSave("ADDR", "7"));
        trx->tmrSendTimer();
        QCOMPARE(reports,
                 (QList<Report>{
                     {"CH", osRequestTimedOut}, {"PWR", osRequestTimedOut}, {"ADDR", osRequestTimedOut}}));
        QCOMPARE(trx->sent.size(), sentBefore);
        QVERIFY(!trx->sent.contains("AT+PWR\r\n"));

        trx->PerformParseOrder(dev, "\r\nOK\r\n");
        Queue(dev->Orders().AddSave("ADDR", "7"));
        trx->tmrSendTimer();
        QCOMPARE(trx->sent.mid(sentBefore), QStringList{"AT+TMODE\r\n"});
    }

    void searchReplyAddsAndAnnouncesADevice()
    {
        trx = std::make_unique<FakeTrx>(NeverTicks, 3, 0);
        QList<TDevice*> announced;
        trx->RegisterOnNewDev([&](TDevice* d) { announced << d; });

        // The second of the comma-separated fields becomes the device's MAC. The text after it
        // does not have this form, so it neither adds a device nor calls the handler.
        trx->PerformParseSearch("192.168.0.7,0A1B2C3D4E5F,Gateway,V1.0.2", TrSocketBinding{});
        trx->PerformParseSearch("not a search reply", TrSocketBinding{});

        QCOMPARE(announced.size(), 1);
        QCOMPARE(announced.first()->DsMac(), QString("0A1B2C3D4E5F"));
        QCOMPARE(trx->Devices().Count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestTrx)
#include "tst_Trx.moc"

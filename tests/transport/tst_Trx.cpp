#include "uTRX.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

namespace {

// A transport whose wire is a list: it records every transmission and lets the test answer it at
// once, inside the send, as a module does within the post-send wait.
class FakeTrx : public TTrx
{
public:
    using TReplier = std::function<QString(const QString& AsSent)>;

    FakeTrx(quint32 AiIntervalMs, int AiReSendNum, int AiDevices = 1)
        : TTrx(nullptr, AiIntervalMs, AiReSendNum)
    {
        for (int i = 0; i < AiDevices; ++i)
            Devices().Add()->SetDbChecked(true);
    }

    QStringList sent;
    QList<TDevice*> sentTo;
    TReplier replier; // empty answer: the module stays silent

    TDevice* GetCurrentDev() override { return Devices().Count() ? Devices().GetItem(0) : nullptr; }
    void SetCurrentDev(TDevice*) override {}
    QString GetDevsHint() override { return {}; }
    void SetTrxParam(const TTrxParam&) override {}
    bool GetIsActive() override { return true; }
    bool SetIsActive(bool) override { return true; }
    void Search() override {}
    TRichEditCtrl* CreatLogCtrl(TLogSink*) override { return nullptr; }
    void RegisterOnCanStatus(TRcvCanStatusEvent) override {}

protected:
    void DoSendText(TDevice* ADev, const QString& AsStr) override
    {
        sent << AsStr;
        sentTo << ADev;
        const QString answer = replier ? replier(AsStr) : QString();
        if (!answer.isEmpty())
            PerformParseOrder(ADev, answer);
    }
};

struct Report
{
    QString cmdWord;
    TOrderStatus status;
    bool operator==(const Report& other) const { return cmdWord == other.cmdWord && status == other.status; }
};

QString CmdWordOf(const TOrder* AOrder)
{
    if (auto* q = dynamic_cast<const TQueryOrder*>(AOrder))
        return q->sCmdWord();
    if (auto* s = dynamic_cast<const TSaveOrder*>(AOrder))
        return s->sCmdWord();
    if (auto* m = dynamic_cast<const TManagerOrder*>(AOrder))
        return m->sCmdWord();
    return {};
}

// Answers every query with a value and every set or management order with OK, except the words
// listed, which get an error.
FakeTrx::TReplier ModuleAnswering(const QStringList& AFailingWords = {})
{
    return [AFailingWords](const QString& AsSent) {
        QString word = AsSent.mid(3).trimmed();
        const int eq = word.indexOf(u'=');
        const bool isSet = eq >= 0;
        if (isSet)
            word.truncate(eq);
        if (AFailingWords.contains(word))
            return QStringLiteral("\r\nERR:-1\r\n");
        if (isSet || word == QLatin1String("Z"))
            return QStringLiteral("\r\nOK\r\n");
        return QStringLiteral("\r\n+%1:v-%1\r\n\r\nOK\r\n").arg(word);
    };
}

constexpr quint32 NeverTicks = 3600 * 1000; // ticks are driven by hand through tmrSendTimer

} // namespace

class TestTrx : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeTrx> trx;
    TDevice* dev = nullptr;
    QList<Report> reports;

    void MakeTrx(quint32 AiIntervalMs, int AiReSendNum)
    {
        trx = std::make_unique<FakeTrx>(AiIntervalMs, AiReSendNum);
        dev = trx->GetCurrentDev();
        reports.clear();
        trx->RegisterOnRcvQuery([this](TDevice*, TQueryOrder* o) {
            reports << Report{o->sCmdWord(), o->OrderStatus()};
        });
        trx->RegisterOnRcvSave([this](TDevice*, TOrder* o) {
            reports << Report{CmdWordOf(o), o->OrderStatus()};
        });
    }

    void Queue(TOrder* AOrder) { dev->Queue().push_back(AOrder); }

private slots:
    void init() { MakeTrx(NeverTicks, 3); }

    void successSendsTheNextQueuedOrderAtOnce()
    {
        trx->replier = ModuleAnswering();
        for (const char* word : {"WMODE", "CH", "PWR"})
            Queue(dev->Orders().AddQuery(QString::fromLatin1(word)));

        trx->tmrSendTimer();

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
        TDevice* first = trx->Devices().GetItem(0);
        TDevice* second = trx->Devices().GetItem(1);
        for (TDevice* device : {first, second})
            for (const char* word : {"WMODE", "CH"})
                device->Queue().push_back(device->Orders().AddQuery(QString::fromLatin1(word)));

        trx->tmrSendTimer();
        QCOMPARE(trx->sentTo, (QList<TDevice*>{first, second}));

        trx->PerformParseOrder(first, "\r\n+WMODE:FP\r\n\r\nOK\r\n");
        QCOMPARE(trx->sent.mid(2), QStringList{"AT+CH\r\n"});
        QCOMPARE(trx->sentTo.mid(2), QList<TDevice*>{first});
        TOrder* waiting = second->Queue().front();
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

        trx->tmrSendTimer();
        trx->tmrSendTimer();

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

        trx->tmrSendTimer();

        QCOMPARE(trx->sent, (QStringList{"AT+Z\r\n", "AT+WMODE\r\n"}));
        QCOMPARE(reports, (QList<Report>{{"Z", osFailure}, {"WMODE", osSuccess}}));
        QVERIFY(dev->Queue().empty());
    }

    void unansweredOrderTimesOut_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("reported");
        QTest::newRow("query is reported") << int(ocQueryOrder) << true;
        QTest::newRow("set is reported") << int(ocSaveOrder) << true;
        QTest::newRow("management order times out silently") << int(ocManagerOrder) << false;
    }

    void unansweredOrderTimesOut()
    {
        QFETCH(int, kind);
        QFETCH(bool, reported);
        TOrder* order = nullptr;
        if (kind == ocQueryOrder)
            order = dev->Orders().AddQuery("WMODE");
        else if (kind == ocSaveOrder)
            order = dev->Orders().AddSave("CH", "10");
        else
            order = dev->Orders().AddManager("Z");
        Queue(order);
        Queue(dev->Orders().AddQuery("PWR"));

        // Ticks 1 to 4: the first transmission and three re-sends.
        for (int tick = 1; tick <= 4; ++tick) {
            trx->tmrSendTimer();
            QCOMPARE(trx->sent.size(), tick);
            QCOMPARE(order->OrderStatus(), osWaitResult);
        }
        QCOMPARE(QSet<QString>(trx->sent.begin(), trx->sent.end()).size(), 1);
        trx->tmrSendTimer();
        QCOMPARE(order->OrderStatus(), osRequestTimedOut);
        QVERIFY(reports.isEmpty());
        trx->tmrSendTimer();

        QCOMPARE(trx->sent.size(), 4);
        QCOMPARE(reports.size(), reported ? 1 : 0);
        if (reported)
            QCOMPARE(reports.first(), (Report{CmdWordOf(order), osRequestTimedOut}));
        QVERIFY(dev->Queue().empty());
    }

    void queueParamsSetTheTickAndTheReSendLimit()
    {
        MakeTrx(TTrx::DefaultTmrIntervalMs, TTrx::DefaultReSendNum);
        trx->SetQueueParams(500, 0);
        TOrder* order = dev->Orders().AddQuery("WMODE");
        Queue(order);
        QElapsedTimer clock;
        clock.start();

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

        trx->tmrSendTimer();

        QCOMPARE(received, QStringList{"AT+WMODE\r\n"});
        QCOMPARE(order->OrderStatus(), osWaitResult);
        QVERIFY(reports.isEmpty());
        QCOMPARE(dev->Queue().size(), size_t(1));
    }

    void receivedTextIsEightBit()
    {
        QString received;
        trx->RegisterOnRcvStr([&](TDevice*, const QString& s) { received = s; });
        trx->PerformParseOrder(dev, QString::fromUtf8("\xC3\xA9\xE2\x82\xAC\x01"));
        QCOMPARE(received, QString::fromUtf8("\xC3\xA9?\x01"));
    }

    void batchSendSkipsUnexpandedQueriesAndLeavesStatuses()
    {
        TOrders orders;
        orders.AddQuery("WMODE");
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
        trx->SendOrderToDevs(nullptr);
        QCOMPARE(trx->sent, (QStringList{"+++", "+++"}));
        QCOMPARE(trx->sentTo, (QList<TDevice*>{trx->Devices().GetItem(0), trx->Devices().GetItem(2)}));
    }

    void emptyDeviceListSendsNothing()
    {
        trx = std::make_unique<FakeTrx>(NeverTicks, 3, 0);
        trx->tmrSendTimer();
        trx->SendStrToDevs("+++");
        trx->SendStrToDev(nullptr, "+++");
        QVERIFY(trx->sent.isEmpty());
    }

    void throwingHandlerLeavesTheTimerRunning()
    {
        auto* timer = trx->findChild<QTimer*>("tmrSend");
        QVERIFY(timer && timer->isActive());
        trx->replier = ModuleAnswering();
        trx->RegisterOnRcvQuery([](TDevice*, TQueryOrder*) { throw std::runtime_error("handler failed"); });
        Queue(dev->Orders().AddQuery("WMODE"));

        QVERIFY_THROWS_EXCEPTION(std::runtime_error, trx->tmrSendTimer());
        QVERIFY(timer->isActive());
    }

    void searchReplyAddsAndAnnouncesADevice()
    {
        trx = std::make_unique<FakeTrx>(NeverTicks, 3, 0);
        QList<TDevice*> announced;
        trx->RegisterOnNewDev([&](TDevice* d) { announced << d; });

        trx->PerformParseSearch("192.168.0.7,0A1B2C3D4E5F,Gateway,V1.0.2", TrSocketBinding{});
        trx->PerformParseSearch("not a search reply", TrSocketBinding{});

        QCOMPARE(announced.size(), 1);
        QCOMPARE(announced.first()->DsMac(), QString("0A1B2C3D4E5F"));
        QCOMPARE(trx->Devices().Count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestTrx)
#include "tst_Trx.moc"

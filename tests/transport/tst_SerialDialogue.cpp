#include "ModulePeer.h"
#include "uHandshakeDialogue.h"
#include "uUartTrx.h"

#include <QSignalSpy>
#include <QtTest>
#include <optional>

// The whole serial dialogue through the transport: the config-mode handshake, then the twelve
// parameter queries of "Query Params", against a module on a paced line.
class TestSerialDialogue : public QObject
{
    Q_OBJECT

    static bool openLine(TUartTrx& ATrx, const ModulePeer& APeer, int ABaud)
    {
        TrOpenCom line;
        line.sComName = APeer.Path();
        line.BaudRate = quint32(ABaud);
        ATrx.SetTrxParam(line);
        return ATrx.SetIsActive(true);
    }

private slots:
    void handshakeThenTwelveQueries_data()
    {
        QTest::addColumn<bool>("simulator");
        QTest::newRow("module simulator") << true;
        QTest::newRow("played module") << false;
    }

    void handshakeThenTwelveQueries()
    {
        QFETCH(bool, simulator);
        constexpr int baud = 115200;
        std::unique_ptr<ModulePeer> peer =
            simulator ? ModulePeer::StartSimulator(TARVO_BIN_DIR "/tarvo-modsim", baud)
                      : ModulePeer::StartPlayed(baud);
        QVERIFY2(peer, "no module at the far end");

        TUartTrx trx;
        QVERIFY(openLine(trx, *peer, baud));
        TDevice* dev = trx.GetCurrentDev();

        QSignalSpy spy(&trx, &TUartTrx::NamedSignal);
        trx.SendStrToDev(dev, "+++");
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), TUartTrx::SignalGotA);
        trx.SendStrToDev(dev, "a");
        QTRY_COMPARE(spy.size(), 2);
        QCOMPARE(spy.at(1).at(0).toString(), TUartTrx::SignalGotOk);

        QStringList succeeded;
        trx.RegisterOnRcvQuery([&](TDevice*, TQueryOrder* o) {
            if (o->OrderStatus() == osSuccess && !o->Params().sParamsQueried().isEmpty())
                succeeded << o->sCmdWord();
        });
        QStringList words;
        for (const char* word : CmdWords) {
            if (QLatin1String(word) == QLatin1String("KEY"))
                continue;
            words << QString::fromLatin1(word);
            TQueryOrder* query = dev->Orders().AddQuery(words.last());
            dev->Queue().push_back(query);
        }
        QCOMPARE(words.size(), 12);
        QTRY_COMPARE_WITH_TIMEOUT(succeeded, words, 10000);
        QVERIFY(dev->Queue().empty());
        QVERIFY(trx.SetIsActive(false));
    }

    // A module that takes 1.1 s over every line (over five intervals of 200 ms, as a module in
    // wake-up power mode is to the default interval) and refuses every PWR value. Whether CH=5 is answered
    // in its waits or times out, the late OKs of its transmissions are nobody's answer: PWR=99 gets
    // the module's own ERR:-4.
    void lateAnswerAfterATimeOutIsNotTheNextOrders_data()
    {
        QTest::addColumn<int>("reSends");
        QTest::addColumn<int>("chOutcome");
        QTest::newRow("CH answered in its waits") << 3 << int(osSuccess);
        QTest::newRow("CH timed out") << 1 << int(osRequestTimedOut);
    }

    void lateAnswerAfterATimeOutIsNotTheNextOrders()
    {
        QFETCH(int, reSends);
        QFETCH(int, chOutcome);
        constexpr int baud = 115200;
        std::unique_ptr<ModulePeer> peer = ModulePeer::StartSimulator(
            TARVO_BIN_DIR "/tarvo-modsim", baud, {"--late-ms", "1100", "--refuse", "PWR"});
        QVERIFY2(peer, "no module at the far end");
        TUartTrx trx;
        QVERIFY(openLine(trx, *peer, baud));
        trx.SetQueueParams(200, reSends);
        TDevice* dev = trx.GetCurrentDev();
        QSignalSpy spy(&trx, &TUartTrx::NamedSignal);
        trx.SendStrToDev(dev, "+++");
        QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, 5000);
        trx.SendStrToDev(dev, "a");
        QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 2, 5000);
        QCOMPARE(spy.at(1).at(0).toString(), TUartTrx::SignalGotOk);

        QList<QPair<QString, int>> reports;
        trx.RegisterOnRcvSave([&](TDevice*, TOrder* o) {
            reports.append({CmdWordOf(*o), int(o->OrderStatus())});
        });
        dev->Queue().push_back(dev->Orders().AddSave("CH", "5"));
        QTRY_COMPARE_WITH_TIMEOUT(reports.size(), 1, 15000);
        QCOMPARE(reports.first(), qMakePair(QString("CH"), chOutcome));
        dev->Queue().push_back(dev->Orders().AddSave("PWR", "99"));
        QTRY_COMPARE_WITH_TIMEOUT(reports.size(), 2, 30000);

        QCOMPARE(reports.last(), qMakePair(QString("PWR"), int(osFailure)));
        QCOMPARE(dev->Orders().Items(1)->sNewRcv(), QString("ERR:-4"));
        QVERIFY(trx.SetIsActive(false));
    }

    // Through the window's own serial transport, with its pause after every send and its chunking:
    // the handshake read as a dialogue gets a module in whatever pieces or however late (within
    // each step's wait) it answers, and the module then takes AT text.
    void handshakeDialogueOverTheLine_data()
    {
        QTest::addColumn<QStringList>("behaviour");
        QTest::newRow("+OK in pieces 250 ms apart") << QStringList{"--handshake-split-ms", "250"};
        QTest::newRow("a after the tail of an earlier OK") << QStringList{"--handshake-leftover"};
        QTest::newRow("each answer after 1.9 s") << QStringList{"--late-ms", "1900"};
    }
    void handshakeDialogueOverTheLine()
    {
        QFETCH(QStringList, behaviour);
        constexpr int baud = 115200;
        std::unique_ptr<ModulePeer> peer =
            ModulePeer::StartSimulator(TARVO_BIN_DIR "/tarvo-modsim", baud, behaviour);
        QVERIFY2(peer, "no module at the far end");
        TUartTrx trx;
        QVERIFY(openLine(trx, *peer, baud));
        TDevice* dev = trx.GetCurrentDev();

        THandshakeDialogue handshake([&](const QString& AsText) { trx.SendStrToDev(dev, AsText); }, false,
                                     trx.Clock());
        QString heard;
        trx.RegisterOnRcvStr([&](TDevice*, const QString& AsText) {
            heard += AsText;
            handshake.Feed(AsText);
        });
        std::optional<THandshakeEnd> ended;
        handshake.Start(4000, 4000, [&](THandshakeEnd AEnd) { ended = AEnd; });
        QTRY_VERIFY_WITH_TIMEOUT(ended.has_value(), 10000);
        QCOMPARE(*ended, THandshakeEnd::Entered);
        heard.clear();
        trx.SendStrToDev(dev, "AT+CH\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(heard.contains("+CH:20"), 5000);
        QVERIFY(trx.SetIsActive(false));
    }
};

QTEST_GUILESS_MAIN(TestSerialDialogue)
#include "tst_SerialDialogue.moc"

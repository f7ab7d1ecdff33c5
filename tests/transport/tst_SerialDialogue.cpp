/*
 * Runs one conversation against two kinds of far end, picked by the data row. The peer must be up
 * first, because its path is what the transport opens. Raw strings then go straight to the device
 * and are answered by named signals, while the queries go through the device's queue and come back
 * through a callback. The QTRY macros run the event loop in which this traffic moves.
 */
#include "ModulePeer.h"
#include "uUartTrx.h"

#include <QSignalSpy>
#include <QtTest>

// The whole serial dialogue through the transport: the config-mode handshake, then the twelve
// parameter queries of "Query Params", against a module on a paced line.
class TestSerialDialogue : public QObject
{
    Q_OBJECT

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
        TrOpenCom line;
        line.sComName = peer->Path();
        line.BaudRate = baud;
        trx.SetTrxParam(line);
        QVERIFY(trx.SetIsActive(true));
        TDevice* dev = trx.GetCurrentDev();

        QSignalSpy spy(&trx, &TUartTrx::NamedSignal);
        trx.SendStrToDev(dev, "+++");
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), TUartTrx::SignalGotA);
        trx.SendStrToDev(dev, "a");
        QTRY_COMPARE(spy.size(), 2);
        QCOMPARE(spy.at(1).at(0).toString(), TUartTrx::SignalGotOk);

        QStringList succeeded;
        // A success without a value is not counted, so a query answered by a bare OK would leave
        // its word out and fail the final comparison.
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
            // The query stays in the Orders list; the queue takes the pointer and sets the sending
            // order.
            dev->Queue().push_back(query);
        }
        QCOMPARE(words.size(), 12);
        // Comparing whole lists checks the sequence of the answers as well as their number.
        QTRY_COMPARE_WITH_TIMEOUT(succeeded, words, 10000);
        QVERIFY(dev->Queue().empty());
        QVERIFY(trx.SetIsActive(false));
    }
};

QTEST_GUILESS_MAIN(TestSerialDialogue)
#include "tst_SerialDialogue.moc"

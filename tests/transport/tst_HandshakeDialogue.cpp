// Readying a module for AT text: the handshake read as a dialogue, whatever pieces its answers come
// in, and the direct-AT answer of a network module's AT port.
#include "uHandshakeDialogue.h"

#include <QtTest>
#include <optional>

Q_DECLARE_METATYPE(THandshakeEnd)

class TestHandshakeDialogue : public QObject
{
    Q_OBJECT

    // Wide enough for a loaded machine; every wait a case needs to pass is one of these.
    static constexpr int StepWaitMs = 400;

private slots:
    // Each row: what the module sends (pieces split by "|"; the first piece answers "+++", the
    // rest come after the tool's "a" if it sent one), the end, and what went to the module.
    void answersAreRecognisedInAnyPieces_data()
    {
        QTest::addColumn<bool>("network");
        QTest::addColumn<QStringList>("beforeA");
        QTest::addColumn<QStringList>("afterA");
        QTest::addColumn<THandshakeEnd>("end");
        QTest::addColumn<QStringList>("sent");

        const QStringList both{"+++", "a"};
        QTest::newRow("whole") << false << QStringList{"a"} << QStringList{"+OK"} << THandshakeEnd::Entered
                               << both;
        QTest::newRow("+OK in pieces")
            << false << QStringList{"a"} << QStringList{"+", "O", "K"} << THandshakeEnd::Entered << both;
        QTest::newRow("a after the tail of an earlier OK")
            << false << QStringList{"K\r\na"} << QStringList{"+OK"} << THandshakeEnd::Entered << both;
        QTest::newRow("a after a whole earlier answer, in pieces")
            << false << QStringList{"\r\nO", "K\r\n", "a"} << QStringList{"\r\nOK\r\n", "+OK"}
            << THandshakeEnd::Entered << both;
        QTest::newRow("a with a line end")
            << false << QStringList{"a\r\n"} << QStringList{"+OK\r\n"} << THandshakeEnd::Entered << both;
        QTest::newRow("over the network")
            << true << QStringList{"a"} << QStringList{"+OK"} << THandshakeEnd::Entered << both;
        QTest::newRow("network AT port") << true << QStringList{"\r\nERR:-1", "\r\n"} << QStringList{}
                                         << THandshakeEnd::DirectAt << QStringList{"+++"};
        QTest::newRow("a late OK on the network proves nothing")
            << true << QStringList{"+", "OK\r\n"} << QStringList{} << THandshakeEnd::Garbled
            << QStringList{"+++"};
        QTest::newRow("a serial AT reply proves nothing")
            << false << QStringList{"\r\nERR:-1\r\n"} << QStringList{} << THandshakeEnd::Garbled
            << QStringList{"+++"};
        QTest::newRow("an echoed line is no a") << false << QStringList{"at+ver\r\n"} << QStringList{}
                                                << THandshakeEnd::Garbled << QStringList{"+++"};
        QTest::newRow("silence") << false << QStringList{} << QStringList{} << THandshakeEnd::NoAnswer
                                 << QStringList{"+++"};
        QTest::newRow("a but no +OK")
            << false << QStringList{"a"} << QStringList{"+O"} << THandshakeEnd::NoConfirm << both;
        QTest::newRow("+OK before a counts for nothing")
            << false << QStringList{"+OK"} << QStringList{} << THandshakeEnd::Garbled << QStringList{"+++"};
    }
    void answersAreRecognisedInAnyPieces()
    {
        QFETCH(bool, network);
        QFETCH(QStringList, beforeA);
        QFETCH(QStringList, afterA);
        QFETCH(THandshakeEnd, end);
        QFETCH(QStringList, sent);
        QStringList wire;
        THandshakeDialogue handshake([&](const QString& AsText) { wire << AsText; }, network,
                                     SystemTrxClock());
        std::optional<THandshakeEnd> ended;
        handshake.Start(StepWaitMs, StepWaitMs, [&](THandshakeEnd AEnd) { ended = AEnd; });
        for (const QString& piece : beforeA)
            handshake.Feed(piece);
        for (const QString& piece : afterA)
            handshake.Feed(piece);
        QTRY_VERIFY_WITH_TIMEOUT(ended.has_value(), 3 * StepWaitMs);
        QCOMPARE(*ended, end);
        QCOMPARE(wire, sent);
        QCOMPARE(handshake.SentA(), sent.size() == 2);
        // Nothing later changes the outcome or draws another "a".
        handshake.Feed("a");
        handshake.Feed("+OK");
        QTest::qWait(StepWaitMs / 2);
        QCOMPARE(wire, sent);
    }

    // The wait runs from the previous answer: two answers each most of a wait late still get through.
    void eachStepHasItsOwnWait()
    {
        QStringList wire;
        THandshakeDialogue handshake([&](const QString& AsText) { wire << AsText; }, false, SystemTrxClock());
        std::optional<THandshakeEnd> ended;
        handshake.Start(StepWaitMs, StepWaitMs, [&](THandshakeEnd AEnd) { ended = AEnd; });
        QTimer::singleShot(StepWaitMs * 3 / 4, [&] { handshake.Feed("a"); });
        QTimer::singleShot(StepWaitMs * 3 / 2, [&] { handshake.Feed("+OK"); });
        QTRY_VERIFY_WITH_TIMEOUT(ended.has_value(), 4 * StepWaitMs);
        QCOMPARE(*ended, THandshakeEnd::Entered);
        QVERIFY(handshake.LastAnswerMs() >= StepWaitMs / 2);
    }

    void stopAndGiveUp()
    {
        QStringList wire;
        THandshakeDialogue handshake([&](const QString& AsText) { wire << AsText; }, false, SystemTrxClock());
        std::optional<THandshakeEnd> ended;
        handshake.Start(StepWaitMs, StepWaitMs, [&](THandshakeEnd AEnd) { ended = AEnd; });
        handshake.Feed("a");
        // A lost line ends the step at once, with what was seen so far.
        handshake.GiveUp();
        QCOMPARE(ended, std::optional<THandshakeEnd>(THandshakeEnd::NoConfirm));

        ended.reset();
        handshake.Start(StepWaitMs, StepWaitMs, [&](THandshakeEnd AEnd) { ended = AEnd; });
        handshake.Stop();
        handshake.Feed("a");
        QTest::qWait(StepWaitMs * 3 / 2);
        QVERIFY(!ended);
        QCOMPARE(wire, (QStringList{"+++", "a", "+++"}));
    }
};

QTEST_GUILESS_MAIN(TestHandshakeDialogue)
#include "tst_HandshakeDialogue.moc"

// The lines the module commands end with: a reply's outcome names its MAC and word, only a success
// is an OK line, and an order still on its way gives none.
#include "uCommandOutcome.h"

#include <QtTest>

Q_DECLARE_METATYPE(TReplyKind)
Q_DECLARE_METATYPE(TOrderStatus)
Q_DECLARE_METATYPE(TOneKeySets::TEnd)

class TestCommandOutcome : public QObject
{
    Q_OBJECT

private slots:
    void aReplyTellsItsOutcome_data()
    {
        QTest::addColumn<TReplyKind>("kind");
        QTest::addColumn<TOrderStatus>("status");
        QTest::addColumn<QString>("text"); // empty: no line
        QTest::addColumn<bool>("ok");
        QTest::newRow("read answered") << rkQuery << osSuccess << "Query success-0A1B2C-[SPD]" << true;
        QTest::newRow("read refused") << rkQuery << osFailure << "Query fail-0A1B2C-[SPD]" << false;
        QTest::newRow("read unanswered")
            << rkQuery << osRequestTimedOut << "Request Timed Out-0A1B2C-[SPD]" << false;
        QTest::newRow("set answered") << rkSet << osSuccess << "Set success-0A1B2C-[SPD]" << true;
        QTest::newRow("set refused") << rkSet << osFailure << "Set fail-0A1B2C-[SPD]" << false;
        QTest::newRow("set unanswered")
            << rkSet << osRequestTimedOut << "Request Timed Out-0A1B2C-[SPD]" << false;
        QTest::newRow("state change not confirmed")
            << rkSet << osNotConfirmed << "Not confirmed-0A1B2C-[SPD]" << false;
        QTest::newRow("not yet sent") << rkSet << osUnExecuted << "" << false;
        QTest::newRow("waiting for its answer") << rkQuery << osWaitResult << "" << false;
    }

    void aReplyTellsItsOutcome()
    {
        QFETCH(TReplyKind, kind);
        QFETCH(TOrderStatus, status);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        const std::optional<TOutcomeLine> outcome = ReplyOutcome(kind, status, "0A1B2C", "SPD");
        QCOMPARE(outcome.has_value(), !text.isEmpty());
        if (outcome)
            QCOMPARE(*outcome, (TOutcomeLine{text, ok}));
    }

    void aSetReplyNamesTheWordOfEitherOrderKind()
    {
        TOrders orders;
        QCOMPARE(SetReplyWord(*orders.AddSave("SPD", "3")), QString("SPD"));
        QCOMPARE(SetReplyWord(*orders.AddManager("Z")), QString("Z"));
    }

    void configModeEntry()
    {
        QCOMPARE(ConfigModeOutcome(true), (TOutcomeLine{"Enter config mode Succeed   (^_^) ", true}));
        QCOMPARE(ConfigModeOutcome(false), (TOutcomeLine{"Enter config mode Failure!   T_T ", false}));
    }

    void aOneKeySetIsSettledOnlyByAnAnsweredRestart_data()
    {
        QTest::addColumn<TOneKeySets::TEnd>("end");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("note");
        QTest::newRow("restarted") << TOneKeySets::seRestarted << true << "";
        QTest::newRow("restart unanswered") << TOneKeySets::seRestartUnknown << false << "not confirmed";
        QTest::newRow("stopped before the restart") << TOneKeySets::seInConfigMode << false << "not sent";
    }

    void aOneKeySetIsSettledOnlyByAnAnsweredRestart()
    {
        QFETCH(TOneKeySets::TEnd, end);
        QFETCH(bool, ok);
        QFETCH(QString, note);
        QCOMPARE(OneKeySetOutcome(end, "the set's line"), (TOutcomeLine{"the set's line", ok}));
        QCOMPARE(UnsettledNote(end), note);
    }
};

QTEST_GUILESS_MAIN(TestCommandOutcome)
#include "tst_commandoutcome.moc"

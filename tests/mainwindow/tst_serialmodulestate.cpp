// What the status bar says of the serial module: only what the window did and saw, and unknown
// whenever that knowledge breaks.
#include "uPanelOrders.h"
#include "uSerialModuleState.h"

#include <QtTest>

using TState = TSerialModuleState;
// Lets the enum be the type of a test data column. The macro has to stand outside any class or
// namespace, and before addColumn and QFETCH use the type.
Q_DECLARE_METATYPE(TSerialModuleState::TConfigState)
Q_DECLARE_METATYPE(TSerialModuleState::TPortState)

class TestSerialModuleState : public QObject
{
    Q_OBJECT

private:
    // Turns an event's name from the data table into the call the window would make. A misspelt
    // name fails the test instead of passing as an event without effect.
    static void Apply(TState& AState, const QString& AsEvent)
    {
        if (AsEvent == "reset")
            AState.PortReset();
        else if (AsEvent == "lost")
            AState.PortLost();
        else if (AsEvent == "entered")
            AState.HandshakeEnded(true);
        else if (AsEvent == "failed")
            AState.HandshakeEnded(false);
        else if (AsEvent == "leave sent")
            AState.LeaveSent();
        else if (AsEvent == "restart answered")
            AState.OrderOutcome(RestartWord, osSuccess);
        else if (AsEvent == "restart refused")
            AState.OrderOutcome(RestartWord, osFailure);
        else if (AsEvent == "restart not confirmed")
            AState.OrderOutcome(RestartWord, osNotConfirmed);
        else if (AsEvent == "restart timed out")
            AState.OrderOutcome(RestartWord, osRequestTimedOut);
        else if (AsEvent == "set answered")
            AState.OrderOutcome("SPD", osSuccess);
        else if (AsEvent == "set timed out")
            AState.OrderOutcome("SPD", osRequestTimedOut);
        else
            QFAIL(qPrintable("unknown event " + AsEvent));
    }

private slots:
    // Each row is a list of events applied in order to a new state, with the mode expected after
    // the last one. Most begin with "entered", so that a row shows whether the last event keeps,
    // ends or blurs a known mode.
    void configModeFollowsWhatTheWindowSaw_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<TState::TConfigState>("said");
        QTest::newRow("nothing seen") << QStringList{} << TState::csUnknown;
        QTest::newRow("handshake answered") << QStringList{"entered"} << TState::csEntered;
        QTest::newRow("handshake failed") << QStringList{"failed"} << TState::csFailed;
        QTest::newRow("told to leave") << QStringList{"entered", "leave sent"} << TState::csLeft;
        QTest::newRow("restart answered") << QStringList{"entered", "restart answered"} << TState::csLeft;
        // A refusal is an answer too: the module did not restart, so it is still in config mode.
        QTest::newRow("restart refused: still in")
            << QStringList{"entered", "restart refused"} << TState::csEntered;
        // Without a clear answer, here and in the timeout below, the module may or may not have
        // restarted. Neither "entered" nor "left" would be true knowledge, so the mode becomes
        // unknown.
        QTest::newRow("restart not confirmed")
            << QStringList{"entered", "restart not confirmed"} << TState::csUnknown;
        QTest::newRow("restart timed out")
            << QStringList{"entered", "restart timed out"} << TState::csUnknown;
        // Only the restart word bears on the mode. SPD leaves it at entered, even when its order
        // times out.
        QTest::newRow("a set's outcome tells nothing of the mode")
            << QStringList{"entered", "set answered", "set timed out"} << TState::csEntered;
        QTest::newRow("port lost") << QStringList{"entered", "lost"} << TState::csUnknown;
        QTest::newRow("port opened or closed again") << QStringList{"entered", "reset"} << TState::csUnknown;
        QTest::newRow("entered again after leaving")
            << QStringList{"entered", "leave sent", "entered"} << TState::csEntered;
    }

    void configModeFollowsWhatTheWindowSaw()
    {
        QFETCH(QStringList, events);
        QFETCH(TState::TConfigState, said);
        TState state;
        for (const QString& event : std::as_const(events))
            Apply(state, event);
        QCOMPARE(state.ConfigMode(), said);
    }

    // The argument is whether the transport says it is active. It decides between open and closed
    // only while no loss is noted; after PortLost both values give lost.
    void aLostPortStaysLostUntilTheUserActs()
    {
        TState state;
        QCOMPARE(state.Port(false), TState::psClosed);
        QCOMPARE(state.Port(true), TState::psOpen);
        state.PortLost();
        // The transport may still say it is active while the loss is handled.
        QCOMPARE(state.Port(true), TState::psLost);
        QCOMPARE(state.Port(false), TState::psLost);
        // Even a handshake that ended well does not clear the loss; PortReset does, and the
        // argument counts again.
        state.HandshakeEnded(true);
        QCOMPARE(state.Port(false), TState::psLost);
        state.PortReset();
        QCOMPARE(state.Port(false), TState::psClosed);
        QCOMPARE(state.Port(true), TState::psOpen);
    }
};

// The state is plain logic without widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestSerialModuleState)
#include "tst_serialmodulestate.moc"

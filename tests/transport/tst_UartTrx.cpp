/*
 * Runs a serial transceiver against a pseudo-terminal, so line settings, send pauses, retries and
 * reception are checked without a real port. The transceiver opens the slave path, while the test
 * works the master side, either directly or through a FakeModule that answers. Every test starts
 * from a fresh far end, log sink and transceiver. Line parameters go in before activation, and
 * handlers are registered before the line opens so that no chunk is missed. Sends, answers and
 * timeouts complete in the Qt event loop, which the QTRY macros keep running while they wait.
 */
#include "FakeModule.h"
#include "PtyFarEnd.h"
#include "RecordingLogSink.h"
#include "uRichEditCtrl.h"
#include "uSwitches.h"
#include "uUartTrx.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>
#include <fcntl.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace {

TrOpenCom LineTo(const QString& APath, TFcType AFcType = ftNone)
{
    TrOpenCom line;
    line.sComName = APath;
    line.BaudRate = 115200;
    line.iReadIntervalTimeout = 50;
    line.FcType = AFcType;
    return line;
}

} // namespace

class TestUartTrx : public QObject
{
    Q_OBJECT

    std::unique_ptr<PtyFarEnd> farEnd;
    std::unique_ptr<RecordingLogSink> sink;
    // Declared last so that it is also destroyed first: it holds a bare pointer to the sink and
    // has the far end's slave path open.
    std::unique_ptr<TUartTrx> trx;

    void Open()
    {
        trx->SetTrxParam(LineTo(farEnd->SlavePath()));
        QVERIFY(trx->SetIsActive(true));
        QVERIFY(trx->GetIsActive());
    }

private slots:
    void init()
    {
        farEnd = std::make_unique<PtyFarEnd>();
        QVERIFY(farEnd->IsOpen());
        sink = std::make_unique<RecordingLogSink>();
        trx = std::make_unique<TUartTrx>();
        trx->CreatLogCtrl(sink.get());
    }

    // Qt Test calls this after each test and data row, failed ones included. The transceiver goes
    // before the sink and line it uses, and the global debug switch is cleared so that one row
    // cannot affect the next.
    void cleanup()
    {
        trx.reset();
        sink.reset();
        farEnd.reset();
        gbDebug = false;
    }

    void holdsOneSelectedDeviceAndNeverSearches()
    {
        ISend& send = *trx;
        QCOMPARE(send.GetDevices().Count(), 1);
        TDevice* dev = send.GetCurrentDev();
        QVERIFY(dev->DbChecked());
        QVERIFY(dev->Queue().empty());

        bool announced = false;
        send.RegisterOnNewDev([&](TDevice*) { announced = true; });
        send.Search();
        // Clearing the selection has no effect here: the single device stays current.
        send.SetCurrentDev(nullptr);
        QCOMPARE(send.GetCurrentDev(), dev);
        QCOMPARE(send.GetDevices().Count(), 1);
        QVERIFY(!announced);
        QCOMPARE(send.GetDevsHint(), QString("After modify, please reboot to take effect."));
    }

    void lineSettingsFollowTheFlowControlChoice_data()
    {
        QTest::addColumn<int>("fcType");
        QTest::addColumn<bool>("ctsAndRts");
        QTest::newRow("none") << int(ftNone) << false;
        QTest::newRow("RTS/CTS") << int(ftRtcCts) << true;
        // XON/XOFF expects no CRTSCTS, and the test also requires IXON and IXOFF to be clear in
        // every row.
        QTest::newRow("XON/XOFF sets the lines as none") << int(ftXonXoff) << false;
    }

    // What the line really carries, read back from the terminal settings of the opened port.
    void lineSettingsFollowTheFlowControlChoice()
    {
        QFETCH(int, fcType);
        QFETCH(bool, ctsAndRts);
        TrOpenCom line = LineTo(farEnd->SlavePath(), TFcType(fcType));
        line.BaudRate = 9600;
        line.Parity = Parity_Even;
        line.ByteSize = ByteSize_7;
        line.StopBits = StopBits_2;
        trx->SetTrxParam(line);
        // UDP parameters given after the serial ones must not displace them: the open below still
        // has to use the 9600 baud line.
        trx->SetTrxParam(TrUdpTrxParam{"word", 48899, 0});
        QVERIFY(trx->SetIsActive(true));

        // Terminal settings belong to the terminal, not to a descriptor, so a second descriptor on
        // the same slave reads what the transceiver set. O_NOCTTY keeps it from becoming the
        // controlling terminal.
        const int fd = ::open(qPrintable(farEnd->SlavePath()), O_RDWR | O_NOCTTY);
        QVERIFY(fd >= 0);
        termios settings{};
        // The result is kept until the descriptor is closed, because a failing QVERIFY returns at
        // once and would leak it.
        const bool read = ::tcgetattr(fd, &settings) == 0;
        ::close(fd);
        QVERIFY(read);
        // A pseudo-terminal keeps speed, stop bits and handshake, and forces 8 bits without parity.
        QCOMPARE(::cfgetospeed(&settings), speed_t(B9600));
        QVERIFY(settings.c_cflag & CSTOPB);
        QCOMPARE(bool(settings.c_cflag & CRTSCTS), ctsAndRts);
        QVERIFY(!(settings.c_iflag & (IXON | IXOFF)));
        // The chunk gap follows the baud rate at every open, whatever was set before.
        QCOMPARE(trx->Comm().ReadIntervalTimeout(), GetReadIntervalTimeout(9600));
    }

    void missingPortDoesNotOpen()
    {
        trx->SetTrxParam(LineTo(QDir::temp().filePath("no-such-port")));
        QVERIFY(!trx->SetIsActive(true));
        QVERIFY(!trx->GetIsActive());
        QVERIFY(sink->Messages().last().endsWith("no-such-port Open Failure "));
        // Switching off a line that never opened still counts as success.
        QVERIFY(trx->SetIsActive(false));
    }

    // What follows an accepted send waits the pause after it; the send itself returns at once, and
    // after a refused send nothing waits.
    void whatFollowsAnAcceptedSendWaitsItsPause()
    {
        QElapsedTimer clock;
        clock.start();
        bool followed = false;
        // The line is still closed, so this send is refused, and the follow-up must run inside
        // AfterSendPause itself, with no event loop in between.
        trx->SendStrToDev(trx->GetCurrentDev(), "AT+WMODE\r\n");
        trx->AfterSendPause([&] { followed = true; });
        QVERIFY(followed);
        QCOMPARE(sink->Messages().last(), QString("Send failure !"));

        Open();
        followed = false;
        qint64 followedAt = 0;
        clock.restart();
        trx->SendStrToDev(trx->GetCurrentDev(), "AT+WMODE\r\n");
        // The bound lies well below the 200 ms pause, so a send that waited out the pause itself
        // would fail here.
        QCOMPARE_LT(clock.elapsed(), 100);
        trx->AfterSendPause([&] { followedAt = clock.elapsed(); });
        // Still 0 means the callback has not run yet; it can only run once QTRY_VERIFY below turns
        // the event loop.
        QCOMPARE(followedAt, 0);
        QTRY_VERIFY(followedAt > 0);
        QCOMPARE_GE(followedAt, 195);
        QCOMPARE(farEnd->ReadAvailable(), QByteArray("AT+WMODE\r\n"));
    }

    // The module's answer comes within the pause after the send: it is taken from the event loop
    // once the send has returned, never inside it.
    void answerDuringThePauseIsTakenOutsideTheSend()
    {
        FakeModule module(farEnd->MasterFd(), 115200);
        Open();
        QElapsedTimer clock;
        bool inSend = false;
        bool takenInSend = false;
        // -1 stands for no answer yet, since 0 ms would be a valid time.
        qint64 answeredAt = -1;
        trx->RegisterOnRcvStr([&](TDevice*, const QString&) {
            takenInSend = takenInSend || inSend;
            if (answeredAt < 0)
                answeredAt = clock.elapsed();
        });
        clock.start();
        inSend = true;
        trx->SendStrToDev(trx->GetCurrentDev(), "AT+WMODE\r\n");
        inSend = false;
        QTRY_VERIFY(answeredAt >= 0);
        QVERIFY2(answeredAt < TUartTrx::PostSendWaitMs, "the answer came after the pause: nothing shown");
        QVERIFY(!takenInSend);
    }

    // An order the module does not answer goes out again after the pause of its send and then its
    // wait (100 ms, doubled after each silent wait): the gaps on the line stay as they were.
    void unansweredOrderIsSentAgainAfterThePauseAndItsWait()
    {
        // The replacement has a first wait of 100 ms. It is not attached to the log sink, which
        // this test does not need.
        trx = std::make_unique<TUartTrx>(nullptr, 100, 3);
        Open();
        TDevice* dev = trx->GetCurrentDev();
        QElapsedTimer clock;
        QList<qint64> sentAt;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            // One read may hold several copies of the order, so each occurrence is recorded, all
            // with the time of that read.
            for (int i = farEnd->ReadAvailable().count("AT+WMODE"); i > 0; --i)
                sentAt << clock.elapsed();
        });
        watch.start(2);
        clock.start();
        dev->Queue().push_back(dev->Orders().AddQuery("WMODE"));
        QTRY_COMPARE_WITH_TIMEOUT(sentAt.size(), 3, 5000);
        // The 200 ms pause plus the first wait of 100 gives 300; with the wait doubled to 200 the
        // next gap is 400. The lower bounds allow 5 ms for timing error, the upper one 250 ms for
        // a busy machine.
        QCOMPARE_GE(sentAt[1] - sentAt[0], 300 - 5);
        QCOMPARE_GE(sentAt[2] - sentAt[1], 400 - 5);
        QCOMPARE_LT(sentAt[2] - sentAt[1], 400 + 250);
    }

    void debugSwitchLogsSentTextTwice_data()
    {
        QTest::addColumn<bool>("debug");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("off: text") << false << QStringList{"+++"};
        // "+" is byte 2B, and each byte is followed by a space, the last one too.
        QTest::newRow("on: hex, then text") << true << QStringList{"2B 2B 2B ", "+++"};
    }

    void debugSwitchLogsSentTextTwice()
    {
        QFETCH(bool, debug);
        QFETCH(QStringList, lines);
        // The switch is set before the sink is attached again and the line opened, so both happen
        // under the row's setting.
        gbDebug = debug;
        trx->CreatLogCtrl(sink.get());
        Open();
        // Drops whatever was logged up to here, leaving only the lines of the send.
        sink->entries.clear();

        trx->SendStrToDev(trx->GetCurrentDev(), "+++");
        QCOMPARE(sink->Messages(), lines);
    }

    void exactHandshakeChunksRaiseTheNamedSignals_data()
    {
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<QStringList>("signalNames");
        QTest::newRow("a") << QByteArray("a") << QStringList{TUartTrx::SignalGotA};
        QTest::newRow("+OK") << QByteArray("+OK") << QStringList{TUartTrx::SignalGotOk};
        // The whole chunk must match, including case: a line end or "+ok" still reaches the text
        // handler but raises no signal.
        QTest::newRow("a with a line end") << QByteArray("a\r\n") << QStringList{};
        QTest::newRow("+OK with a line end") << QByteArray("+OK\r\n") << QStringList{};
        QTest::newRow("other case") << QByteArray("+ok") << QStringList{};
    }

    void exactHandshakeChunksRaiseTheNamedSignals()
    {
        QFETCH(QByteArray, chunk);
        QFETCH(QStringList, signalNames);
        QCOMPARE(TUartTrx::SignalGotA,
                 QString::fromUtf8("\xE7\xBB\x88\xE4\xBA\x8E\xE7\xAD\x89\xE5\x88\xB0\xE4\xBD\xA0:a"));
        QStringList received;
        trx->RegisterOnRcvStr([&](TDevice*, const QString& s) { received << s; });
        QSignalSpy spy(trx.get(), &TUartTrx::NamedSignal);
        Open();

        farEnd->Write(chunk);
        // Waiting for the text first shows that the chunk was taken in, so an empty signal list is
        // a real result and not just an early look.
        QTRY_COMPARE(received, QStringList{QString::fromLatin1(chunk)});
        QStringList raised;
        for (const QList<QVariant>& args : spy)
            raised << args.at(0).toString();
        QCOMPARE(raised, signalNames);
    }

    void throwingHandlerDoesNotStopReception()
    {
        QStringList received;
        trx->RegisterOnRcvStr([&](TDevice*, const QString& s) {
            received << s;
            throw std::runtime_error("handler failed");
        });
        Open();
        farEnd->Write("x");
        QTRY_COMPARE(received, QStringList{"x"});
        // Written only after "x" has arrived, otherwise both bytes could be delivered as the
        // single chunk "xy".
        farEnd->Write("y");
        QTRY_COMPARE(received, (QStringList{"x", "y"}));
    }

    void lostLineTimesOrdersOutAndCanBeOpenedAgain()
    {
        trx = std::make_unique<TUartTrx>(nullptr, 100, 3);
        QList<TOrderStatus> reports;
        trx->RegisterOnRcvQuery([&](TDevice*, TQueryOrder* o) { reports << o->OrderStatus(); });
        // Each pseudo-terminal has its own slave path; the link gives the transceiver one name
        // that can later lead to a new line.
        const QString link = QDir::temp().filePath("module-line");
        QVERIFY(farEnd->LinkAs(link));
        trx->SetTrxParam(LineTo(link));
        QVERIFY(trx->SetIsActive(true));
        TDevice* dev = trx->GetCurrentDev();

        farEnd->Close();
        dev->Queue().push_back(dev->Orders().AddQuery("WMODE"));
        dev->Queue().push_back(dev->Orders().AddQuery("CH"));
        // Two orders are queued but one timeout is reported: the first order's failure empties the
        // queue, and the second leaves without a report.
        QTRY_COMPARE(reports, QList<TOrderStatus>{osRequestTimedOut});
        QVERIFY(dev->Queue().empty());
        QVERIFY(trx->GetIsActive());

        farEnd = std::make_unique<PtyFarEnd>();
        QVERIFY(farEnd->LinkAs(link));
        FakeModule module(farEnd->MasterFd(), 115200);
        // The transceiver still counts as active after the loss, so activating it again must
        // really reopen the port, now through the link to the new far end.
        QVERIFY(trx->SetIsActive(true));
        TOrder* order = dev->Orders().AddQuery("PWR");
        dev->Queue().push_back(order);
        QTRY_COMPARE(reports, (QList<TOrderStatus>{osRequestTimedOut, osSuccess}));
        // The order is read after its success was reported, so it has to outlive its own
        // completion.
        QCOMPARE(static_cast<TQueryOrder*>(order)->Params().sParamsQueried(), QString("value-PWR"));
    }
};

// Starts a QCoreApplication, which gives the timers and port an event loop without needing a
// display.
QTEST_GUILESS_MAIN(TestUartTrx)
#include "tst_UartTrx.moc"

// The UDP transport in a test network: the search and its devices, routing of later datagrams by
// sender, AT orders through the queue, the current device, and bad or flooding datagrams.
#include "NetTestFixture.h"
#include "SimulatorProcess.h"
#include "SkipWithoutTestLan.h"
#include "uHandshakeDialogue.h"
#include "uUdpTrx.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QScopeGuard>
#include <QTimer>
#include <QUdpSocket>
#include <QtTest>
#include <unistd.h>

namespace {

// Keeps nothing, so that a flood measures the transport rather than the test's log.
class CountingSink : public TLogSink
{
public:
    // The entry is dropped at once, but the count still tells the flood test how many datagrams
    // were read and logged.
    void Write(const TLogEntry&) override { ++Count; }
    qint64 Count = 0;
};

qint64 ResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // The second field of statm is the resident size in pages. With 340 there and pages of 4096
    // bytes, the result is 1392640 bytes.
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

TrUdpTrxParam SearchParam(const QString& AsWord)
{
    // The bind port is carried but never used.
    return TrUdpTrxParam{AsWord, TwoAddressLan::Port, 1234};
}

} // namespace

class TestUdpTrx : public QObject
{
    Q_OBJECT

    TwoAddressLan lan;
    std::unique_ptr<RecordingLogSink> sink;
    std::unique_ptr<TUdpTrx> trx;
    // Pointers to devices that the transport lists, in the order they were announced; they are for
    // comparison while that transport lives.
    QList<TDevice*> newDevs;

    TestModules& modules() { return *lan.Modules; }

    // Searches with the modules' word and waits for the three answers.
    bool searchAll()
    {
        trx->SetTrxParam(SearchParam(lan.SearchWord));
        trx->Search();
        // The wait runs the event loop, in which the answers are read. It gives up with false when
        // the third device does not come in time, so callers have to check the result.
        return QTest::qWaitFor([this] { return trx->Devices().Count() == 3; });
    }

    // Starts the simulator from the module namespace, which it inherits, with its network modules on
    // AiPort answering the test's search word; true once it has announced every module it plays.
    bool startSimulator(SimulatorProcess& ASim, const QString& AsProgram, quint16 AiPort,
                        const QStringList& AArgs)
    {
        if (!lan.Lan->EnterModules())
            return false;
        const bool started = ASim.Start(AsProgram, AArgs + QStringList{"--udp-port", QString::number(AiPort),
                                                                       "--search-word", lan.SearchWord});
        if (!lan.Lan->EnterTool() || !started)
            return false;
        return ASim.AwaitLines("UDP ", int(AArgs.count(QStringLiteral("--udp-addr"))));
    }

    TDevice* deviceAt(const QString& AsIp)
    {
        for (int i = 0; i < trx->Devices().Count(); ++i)
            if (trx->Devices().GetItem(i)->DsIp() == AsIp)
                return trx->Devices().GetItem(i);
        // Null when no device with this address is listed; callers must be sure that the search
        // has found it.
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        SKIP_WITHOUT_TEST_LAN();
        const QString failure = lan.Start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void init()
    {
        sink = std::make_unique<RecordingLogSink>();
        // A 100 ms interval and 3 re-sends keep order handling quick in these tests; the test of
        // the default timing builds its own transport.
        trx = std::make_unique<TUdpTrx>(nullptr, 100, 3);
        trx->CreatLogCtrl(sink.get());
        newDevs.clear();
        trx->RegisterOnNewDev([this](TDevice* ADev) { newDevs << ADev; });
        modules().ClearHeard();
        // Removes the answer function that an earlier test may have installed, since the modules
        // outlive a single test.
        modules().SetAnswer({});
    }

    void cleanup()
    {
        trx.reset();
        sink.reset();
    }

    void searchListsTheAnsweringModules_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("devices");
        QTest::newRow("the modules' word") << lan.SearchWord << 3;
        QTest::newRow("a word no module answers") << QStringLiteral("otherword") << 0;
    }
    void searchListsTheAnsweringModules()
    {
        QFETCH(QString, word);
        QFETCH(int, devices);
        trx->SetTrxParam(SearchParam(word));
        trx->Search();
        // The search leaves once from each of the two local addresses, so the listener hears two
        // datagrams for either word. Waiting for them, and then a little longer, gives answers
        // time to arrive before the row with 0 devices is judged.
        QTRY_COMPARE(modules().HeardByListener().size(), 2);
        QTest::qWait(200);

        for (const TestModules::Heard& heard : modules().HeardByListener()) {
            QCOMPARE(heard.Data, word.toLatin1());
            QCOMPARE(heard.SenderPort, lan.Port);
        }
        QCOMPARE(trx->Devices().Count(), devices);
        // In order of arrival, each with the binding that heard it and the address it answered from.
        QCOMPARE(newDevs.size(), devices);
        for (int i = 0; i < devices; ++i) {
            TDevice* dev = trx->Devices().GetItem(i);
            QCOMPARE(dev, newDevs[i]);
            // The position in the list says nothing about the module, so its index is looked up by
            // address. It is also the last digit of the MAC: module 2 has to be listed as
            // A1B2C3D4E502.
            const int module = lan.ModuleIps.indexOf(dev->DsIp());
            QVERIFY(module >= 0);
            const int binding = dev->DsIp().startsWith(QLatin1String("198.18.2.")) ? 1 : 0;
            QCOMPARE(dev->DsMac(), QStringLiteral("A1B2C3D4E50%1").arg(module));
            QCOMPARE(dev->BindIndex(), binding);
            QCOMPARE(dev->BindIP(), binding ? QStringLiteral("198.18.2.1") : QStringLiteral("198.18.1.1"));
            QCOMPARE(dev->BindPort(), lan.Port);
            QCOMPARE(dev->BindPeerIP(), dev->DsIp());
            QCOMPARE(dev->BindPeerPort(), lan.Port);
        }
    }

    void laterDatagramsOfAKnownDeviceAreReplies()
    {
        QVERIFY(searchAll());
        QList<QPair<TDevice*, QString>> texts;
        trx->RegisterOnRcvStr([&texts](TDevice* ADev, const QString& AsStr) { texts.append({ADev, AsStr}); });

        // The text has the form of a search answer with another MAC, but its sender is already
        // listed. It must reach the text callback under the existing device and create no second
        // one.
        modules().Send(0, QHostAddress("198.18.1.1"), lan.Port, "198.18.1.2,A1B2C3D4E5FF,other,V2");
        QTRY_COMPARE(texts.size(), 1);
        QCOMPARE(texts[0].first, deviceAt("198.18.1.2"));
        QCOMPARE(texts[0].second, QStringLiteral("198.18.1.2,A1B2C3D4E5FF,other,V2"));

        // Answers to a second search come from known peers: no duplicates.
        trx->Search();
        // One text from the datagram above and three answers to the second search make four.
        QTRY_COMPARE(texts.size(), 4);
        QTest::qWait(200);
        QCOMPARE(trx->Devices().Count(), 3);
        QCOMPARE(newDevs.size(), 3);
    }

    void queryGoesThroughTheQueueAndTheDevicesBinding()
    {
        QVERIFY(searchAll());
        // The answer depends on the exact request, so it also pins the wire form: the query word
        // WMODE is sent as "AT+WMODE\r\n", and "+WMODE:FP" in the reply yields the value FP.
        modules().SetAnswer([](int, const QByteArray& ARequest) {
            return ARequest == "AT+WMODE\r\n" ? QByteArray("+WMODE:FP\r\n\r\nOK\r\n") : QByteArray();
        });
        TOrderStatus status = osUnExecuted;
        QString value;
        trx->RegisterOnRcvQuery([&](TDevice*, TQueryOrder* AOrder) {
            status = AOrder->OrderStatus();
            value = AOrder->Params().sParamsQueried();
        });
        TDevice* dev = deviceAt("198.18.2.2");
        TQueryOrder* query = dev->Orders().AddQuery(QStringLiteral("WMODE"));
        query->SetOrderStatus(osUnExecuted);
        dev->Queue().push_back(query);

        QTRY_COMPARE(status, osSuccess);
        QCOMPARE(value, QStringLiteral("FP"));
        QVERIFY(dev->Queue().empty());
        const int module = lan.ModuleIps.indexOf("198.18.2.2");
        // One request only: the answer came in time, so the query was not sent again. The sender
        // below shows that it left through the second binding, the one that had found the device.
        QCOMPARE(modules().HeardBy(module).size(), 1);
        QCOMPARE(modules().HeardBy(module)[0].Data, QByteArray("AT+WMODE\r\n"));
        QCOMPARE(modules().HeardBy(module)[0].Sender, QHostAddress("198.18.2.1"));
    }

    // A module that is slow over its restart and handles one line at a time: AT+Z goes out once,
    // however late its OK. Within the order's waits the OK confirms it; after them the restart is
    // not confirmed, and the OK, still on its way, is not taken for the next order's answer.
    void restartIsSentOnceHoweverLateItsAnswer_data()
    {
        QTest::addColumn<int>("okAfterMs");
        QTest::addColumn<int>("outcome");
        QTest::newRow("OK within its waits") << 1500 << int(osSuccess);
        QTest::newRow("OK after its waits") << 6000 << int(osNotConfirmed);
    }

    void restartIsSentOnceHoweverLateItsAnswer()
    {
        QFETCH(int, okAfterMs);
        QFETCH(int, outcome);
        QVERIFY(searchAll());
        const int module = lan.ModuleIps.indexOf("198.18.2.2");
        qint64 freeAtMs = 0;
        QElapsedTimer clock;
        clock.start();
        modules().SetAnswer([&](int AModule, const QByteArray& ARequest) {
            const TestModules::Heard heard = modules().HeardBy(AModule).last();
            QByteArray answer = "\r\nOK\r\n";
            if (ARequest.startsWith("AT+PWR=99"))
                answer = "\r\nERR:-4\r\n";
            else if (!ARequest.contains('=') && ARequest != "AT+Z\r\n")
                answer = "\r\n+" + ARequest.mid(3).trimmed() + ":1\r\nOK\r\n";
            freeAtMs = std::max(freeAtMs, clock.elapsed()) + (ARequest == "AT+Z\r\n" ? okAfterMs : 50);
            // Precise, so the answers leave in the order they were asked: a coarse timer may send
            // the restart's OK some 5 % late, after the next answer, and the module is no longer
            // one that handles one line at a time.
            QTimer::singleShot(int(freeAtMs - clock.elapsed()), Qt::PreciseTimer, this,
                               [this, AModule, heard, answer] {
                                   modules().Send(AModule, heard.Sender, heard.SenderPort, answer);
                               });
            return QByteArray();
        });
        trx->SetQueueParams(300, TTrx::DefaultReSendNum);
        QList<QPair<QString, int>> reports;
        trx->RegisterOnRcvSave([&](TDevice*, TOrder* o) {
            reports.append({CmdWordOf(*o), int(o->OrderStatus())});
        });
        TDevice* dev = deviceAt("198.18.2.2");
        dev->Queue().push_back(dev->Orders().AddManager("Z"));
        QTRY_COMPARE_WITH_TIMEOUT(reports.size(), 1, 10000);
        QCOMPARE(reports.first(), qMakePair(QString("Z"), outcome));
        dev->Queue().push_back(dev->Orders().AddSave("PWR", "99"));
        QTRY_COMPARE_WITH_TIMEOUT(reports.size(), 2, 10000);
        QTest::qWait(okAfterMs > 3000 ? 2000 : 0);

        QCOMPARE(reports.last(), qMakePair(QString("PWR"), int(osFailure)));
        QCOMPARE(reports.size(), 2);
        int restarts = 0;
        for (const TestModules::Heard& heard : modules().HeardBy(module))
            restarts += heard.Data == "AT+Z\r\n";
        QCOMPARE(restarts, 1);
    }

    // Two simulated modules, one answering every query after 900 ms and one that never answers:
    // the silent one is reported timed out on its own time (its waits of 0.5, 1, 2 and 4 s and the
    // reporting step, 8 s after its first transmission), while the other is read completely.
    void silentModuleTimesOutOnItsOwnBesideABusyOne()
    {
        const QString simulator = SimulatorProcess::BuiltProgram(QStringLiteral("tarvo-modsim"));
        if (!QFileInfo::exists(simulator))
            QSKIP("the module simulator is not built");
        constexpr quint16 SimPort = 48901;
        QVERIFY(lan.Lan->AddModuleAddresses(0, {"198.18.1.21/24", "198.18.1.22/24"}));
        SimulatorProcess sim;
        QVERIFY(startSimulator(sim, simulator, SimPort,
                               {"--udp-addr", "198.18.1.21", "--udp-addr", "198.18.1.22", "--udp-mute", "1",
                                "--late-ms", "900"}));

        trx = std::make_unique<TUdpTrx>();
        constexpr quint32 IntervalMs = 500;
        trx->SetQueueParams(IntervalMs, TTrx::DefaultReSendNum);
        trx->SetTrxParam(TrUdpTrxParam{lan.SearchWord, SimPort, SimPort});
        trx->Search();
        QTRY_COMPARE_WITH_TIMEOUT(trx->Devices().Count(), 2, 3000);
        TDevice* busy = deviceAt("198.18.1.21");
        TDevice* silent = deviceAt("198.18.1.22");
        QVERIFY(busy && silent);
        int read = 0;
        QElapsedTimer clock;
        qint64 silentReportedMs = -1;
        trx->RegisterOnRcvQuery([&](TDevice* ADev, TQueryOrder* AOrder) {
            if (ADev == busy && AOrder->OrderStatus() == osSuccess)
                ++read;
            if (ADev == silent)
                silentReportedMs = clock.elapsed();
        });
        for (const char* word :
             {"WMODE", "RSNUM", "TMODE", "SLOT", "PMODE", "WTM", "UART", "SPD", "CH", "ADDR", "FEC", "PWR"})
            busy->Queue().push_back(busy->Orders().AddQuery(QString::fromLatin1(word)));
        TQueryOrder* unanswered = silent->Orders().AddQuery("WMODE");
        silent->Queue().push_back(unanswered);
        clock.start();

        // The first transmission waits for the next tick, at most one interval.
        QTRY_VERIFY_WITH_TIMEOUT(silentReportedMs >= 0, 12000);
        QVERIFY2(silentReportedMs >= 8000 && silentReportedMs <= 8000 + 3 * int(IntervalMs),
                 qPrintable(QString::number(silentReportedMs)));
        QCOMPARE(unanswered->OrderStatus(), osRequestTimedOut);
        QTRY_COMPARE_WITH_TIMEOUT(read, 12, 20000);
    }

    void searchAndQueryAgainstTheModuleSimulator()
    {
        const QString simulator = SimulatorProcess::BuiltProgram(QStringLiteral("tarvo-modsim"));
        if (!QFileInfo::exists(simulator))
            QSKIP("the module simulator is not built");
        // Its own port, clear of the socket-played modules on 48899.
        constexpr quint16 SimPort = 48900;
        QVERIFY(lan.Lan->AddModuleAddresses(0, {"198.18.1.20/24"}));
        QVERIFY(lan.Lan->AddModuleAddresses(1, {"198.18.2.20/24"}));
        SimulatorProcess sim;
        QVERIFY(startSimulator(sim, simulator, SimPort,
                               {"--udp-addr", "198.18.1.20", "--udp-addr", "198.18.2.20"}));

        trx->SetTrxParam(TrUdpTrxParam{lan.SearchWord, SimPort, SimPort});
        trx->Search();
        QTRY_COMPARE(trx->Devices().Count(), 2);
        QList<TDevice*> answered;
        trx->RegisterOnRcvQuery([&answered](TDevice* ADev, TQueryOrder* AOrder) {
            if (AOrder->OrderStatus() == osSuccess && AOrder->Params().sParamsQueried() == "TRANS")
                answered << ADev;
        });
        for (int i = 0; i < 2; ++i) {
            TDevice* dev = trx->Devices().GetItem(i);
            QCOMPARE(dev->BindIndex(), dev->DsIp() == "198.18.2.20" ? 1 : 0);
            TQueryOrder* query = dev->Orders().AddQuery(QStringLiteral("WMODE"));
            query->SetOrderStatus(osUnExecuted);
            dev->Queue().push_back(query);
        }
        QTRY_COMPARE(answered.size(), 2);
    }

    // A module behind a network adapter is readied by the handshake even when its answers come in
    // several datagrams and after the tail of an earlier answer; then it takes its orders.
    void moduleBehindAnAdapterIsReadiedWhateverPiecesItsAnswersComeIn()
    {
        const QString simulator = SimulatorProcess::BuiltProgram(QStringLiteral("tarvo-modsim"));
        if (!QFileInfo::exists(simulator))
            QSKIP("the module simulator is not built");
        constexpr quint16 SimPort = 48901;
        QVERIFY(lan.Lan->AddModuleAddresses(0, {"198.18.1.30/24"}));
        SimulatorProcess sim;
        QVERIFY(startSimulator(sim, simulator, SimPort,
                               {"--udp-addr", "198.18.1.30", "--udp-handshake", "0", "--handshake-split-ms",
                                "250", "--handshake-leftover"}));
        trx->SetTrxParam(TrUdpTrxParam{lan.SearchWord, SimPort, SimPort});
        trx->Search();
        QTRY_COMPARE(trx->Devices().Count(), 1);
        TDevice* dev = trx->Devices().GetItem(0);

        THandshakeDialogue handshake([&](const QString& AsText) { trx->SendStrToDev(dev, AsText); }, true,
                                     trx->Clock());
        trx->RegisterOnRcvStr([&](TDevice*, const QString& AsText) { handshake.Feed(AsText); });
        std::optional<THandshakeEnd> ended;
        handshake.Start(4000, 4000, [&](THandshakeEnd AEnd) { ended = AEnd; });
        QTRY_VERIFY_WITH_TIMEOUT(ended.has_value(), 10000);
        QCOMPARE(*ended, THandshakeEnd::Entered);

        bool answered = false;
        trx->RegisterOnRcvQuery([&](TDevice*, TQueryOrder* AOrder) {
            answered = AOrder->OrderStatus() == osSuccess && AOrder->Params().sParamsQueried() == "TRANS";
        });
        TQueryOrder* query = dev->Orders().AddQuery(QStringLiteral("WMODE"));
        query->SetOrderStatus(osUnExecuted);
        dev->Queue().push_back(query);
        QTRY_VERIFY(answered);
    }

    // A search after an address went away rebuilds the bindings, so positions change; a known
    // device is sent to from the binding that holds its own local address, and one whose address
    // is gone is said to be unreachable instead of being sent to from another address.
    void devicesFollowTheirLocalAddressWhenBindingsAreRebuilt()
    {
        QVERIFY(searchAll());
        TDevice* behindFirst = deviceAt("198.18.1.2");
        TDevice* behindSecond = deviceAt("198.18.2.2");
        QCOMPARE(behindSecond->BindIndex(), 1);
        QString firstInterface;
        // The ip command needs the interface name, which the fixture does not fix here, so it is
        // found through the address the interface holds.
        for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces())
            for (const QNetworkAddressEntry& entry : iface.addressEntries())
                if (entry.ip() == QHostAddress("198.18.1.1"))
                    firstInterface = iface.name();
        QVERIFY(!firstInterface.isEmpty());
        QVERIFY(lan.Lan->Ip({"addr", "del", "198.18.1.1/24", "dev", firstInterface}));
        // The network is shared with later tests, so a check that fails from here on must still
        // put the address back. The guard is dismissed just before the address is added in the
        // regular way.
        auto restore = qScopeGuard([&] {
            lan.Lan->Ip({"addr", "add", "198.18.1.1/24", "dev", firstInterface});
        });
        trx->Search();
        QCOMPARE(trx->UdpSvr().BindingCount(), 1);
        modules().ClearHeard();
        sink->entries.clear();

        trx->SendStrToDev(behindSecond, "AT+ENTM\r\n");
        trx->SendStrToDev(behindFirst, "AT+ENTM\r\n");
        // The second send to the unreachable device is deliberate: the log must hold one warning
        // and not one per attempt.
        trx->SendStrToDev(behindFirst, "AT+ENTM\r\n");

        QTRY_COMPARE(modules().HeardBy(2).size(), 1);
        QCOMPARE(modules().HeardBy(2).first().Sender, QHostAddress("198.18.2.1"));
        QVERIFY(!behindFirst->PingReply());
        const QStringList warnings = sink->Messages().filter("unreachable");
        QCOMPARE(warnings,
                 QStringList{"A1B2C3D4E500 (198.18.1.2) unreachable: local address 198.18.1.1 is gone"});
        // Gives a datagram that was wrongly sent time to arrive, so that the empty list below
        // means something.
        QTest::qWait(100);
        QVERIFY(modules().HeardBy(0).isEmpty());

        restore.dismiss();
        QVERIFY(lan.Lan->Ip({"addr", "add", "198.18.1.1/24", "dev", firstInterface}));
        trx->Search();
        QCOMPARE(trx->UdpSvr().BindingCount(), 2);
        trx->SendStrToDev(behindFirst, "AT+ENTM\r\n");
        QTRY_COMPARE(modules().HeardBy(0).size(), 1);
        QCOMPARE(modules().HeardBy(0).first().Sender, QHostAddress("198.18.1.1"));
        QVERIFY(behindFirst->PingReply());
    }

    void currentDeviceIsForgottenWithTheList()
    {
        QVERIFY(searchAll());
        TDevice* dev = trx->Devices().GetItem(1);
        trx->SetCurrentDev(dev);
        QCOMPARE(trx->GetCurrentDev(), dev);
        // The list is cleared directly and not through the transport, which must still let go of
        // its current device; otherwise it would hand out a pointer to a device that is no longer
        // listed.
        trx->Devices().Clear();
        QCOMPARE(trx->GetCurrentDev(), nullptr);
    }

    void oddDatagramsAreReadSafely_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<int>("devices");
        QByteArray controls;
        // The bytes run from 0 to 31 and so begin with a zero byte: the log has to show the whole
        // string and must not stop there.
        for (int i = 0; i < 32; ++i)
            controls.append(char(i));
        QTest::newRow("empty") << QByteArray() << QString() << 0;
        // The largest UDP payload over IPv4 is 65535 - 20 - 8 = 65507 bytes. Only the first 8192
        // are read, and the rest must not turn up as a second datagram.
        QTest::newRow("largest datagram, read up to the buffer")
            << QByteArray(65507, 'A') << QString(8192, u'A') << 0;
        QTest::newRow("control bytes") << controls << QString::fromLatin1(controls) << 0;
        // The one character of the name takes three bytes in UTF-8, and each becomes a question
        // mark. The line still has a valid address and MAC, so a device is listed.
        QTest::newRow("UTF-8 name: a device named in question marks")
            << QString::fromUtf8("198.18.1.2,A1B2C3D4E5FF,\u6a21,V1").toUtf8()
            << QStringLiteral("198.18.1.2,A1B2C3D4E5FF,???,V1") << 1;
        QTest::newRow("MAC with separators") << QByteArray("198.18.1.2,A1-B2-C3-D4-E5-FF,m,V1")
                                             << QStringLiteral("198.18.1.2,A1-B2-C3-D4-E5-FF,m,V1") << 0;
    }
    void oddDatagramsAreReadSafely()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(QString, logged);
        QFETCH(int, devices);
        // No module answers this word, so the datagram sent below is the only one that could
        // create a device.
        trx->SetTrxParam(SearchParam(QStringLiteral("otherword")));
        trx->Search();
        modules().Send(0, QHostAddress("198.18.1.1"), lan.Port, datagram);
        // Each row, even the one with no bytes, must leave a log line, which serves as the sign
        // that the datagram has been handled before the devices are counted.
        QTRY_COMPARE(LogLinesOf(*sink, "198.18.1.1:48899 <- 198.18.1.2:48899").size(), 1);
        QCOMPARE(LogLinesOf(*sink, "198.18.1.1:48899 <- 198.18.1.2:48899")[0].message.text, logged);
        QCOMPARE(trx->Devices().Count(), devices);
    }

    void floodOfBadDatagramsKeepsMemoryBounded()
    {
        constexpr int Datagrams = 100000;
        // Small enough for the receive buffer, so that the flood reaches the transport.
        constexpr int Batch = 50;
        CountingSink counter;
        trx->CreatLogCtrl(&counter);
        trx->SetTrxParam(SearchParam(QStringLiteral("otherword")));
        trx->Search();
        const QList<QByteArray> junk = {QByteArray(), QByteArray(1400, '\xFF'), "ERR", "1.2.3.4,A1B2C3D4E5F6",
                                        "\r\n"};

        const qint64 before = ResidentBytes();
        QElapsedTimer clock;
        clock.start();
        for (int sent = 0; sent < Datagrams; sent += Batch) {
            // Modules 0 and 1 take turns, and the five kinds of junk follow in a cycle: with 50
            // sent and i at 3 the index is 53 % 5 = 3, the line that has an address and a MAC but
            // no further fields.
            for (int i = 0; i < Batch; ++i)
                modules().Send(i % 2, QHostAddress("198.18.1.1"), lan.Port, junk[(sent + i) % junk.size()]);
            // Runs the event loop until a round logs nothing new, so the socket is drained before
            // the next batch. Starting at -1 ensures at least one round.
            for (qint64 seen = -1; seen != counter.Count;) {
                seen = counter.Count;
                QCoreApplication::processEvents();
            }
        }
        QTest::qWait(200);
        const qint64 growth = ResidentBytes() - before;
        qInfo("flood: %lld of %d datagrams logged in %lld ms, resident memory %+lld KiB", counter.Count,
              Datagrams, clock.elapsed(), growth / 1024);

        // UDP may drop datagrams, so 90 percent is enough: more than 90000 of the 100000 have to
        // be logged.
        QVERIFY(counter.Count > Datagrams * 9 / 10);
        // A fifth of the datagrams carry 1400 bytes, 28000000 bytes in all or about 26 MiB. A
        // transport that kept them would go past the limit of 16 MiB.
        QVERIFY2(growth < 16 * 1024 * 1024, qPrintable(QStringLiteral("grew by %1 KiB").arg(growth / 1024)));
        QCOMPARE(trx->Devices().Count(), 0);
        // Still serving: a search after the flood lists every module.
        trx->CreatLogCtrl(sink.get());
        QVERIFY(searchAll());
    }
};

QTEST_GUILESS_MAIN(TestUdpTrx)
#include "tst_UdpTrx.moc"

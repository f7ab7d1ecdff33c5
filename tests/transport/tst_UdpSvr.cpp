// The UDP socket in a test network of its own: bindings per local address, the search broadcast,
// sending through one binding or all, received lines, the port-owner check and broadcast replies.
#include "NetTestFixture.h"
#include "SkipWithoutTestLan.h"
#include "uSwitches.h"
#include "uUdpSvr.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QUdpSocket>
#include <QtTest>

namespace {

// One call of the read callback, copied so that a test can check the bytes and the binding
// together after the event loop has delivered them.
struct Received
{
    QByteArray Data;
    TrSocketBinding Binding;
};

// Lets the network settle, so that a test can state that something did not arrive.
void Settle()
{
    // qWait runs the event loop, so a stray datagram would be read and recorded within these 200
    // ms; a plain sleep would leave it unread in the socket and the check after it would prove
    // nothing.
    QTest::qWait(200);
}

} // namespace

// One network serves the whole run, while each test function and data row gets a fresh log sink
// and socket from init(). Tests act on the socket or let a module send, wait with QTRY_COMPARE for
// what must arrive, then compare three records: the received list, what the modules heard, and the
// log entries.
class TestUdpSvr : public QObject
{
    Q_OBJECT

    TwoAddressLan lan;
    // Declared before the socket, which is given a raw pointer to it: members are destroyed in
    // reverse order, so the sink outlives its user here as it does in cleanup().
    std::unique_ptr<RecordingLogSink> sink;
    std::unique_ptr<TUdpSvr> svr;
    QVector<Received> received;

    TestModules& modules() { return *lan.Modules; }

    QStringList heardSenders(const QList<TestModules::Heard>& AHeard)
    {
        QStringList senders;
        for (const TestModules::Heard& heard : AHeard)
            senders << QStringLiteral("%1:%2 %3")
                           .arg(heard.Sender.toString())
                           .arg(heard.SenderPort)
                           .arg(QString(heard.Data));
        // Datagrams from different bindings may arrive in either order; sorting lets the tests
        // compare against a fixed list.
        senders.sort();
        return senders;
    }

private slots:
    void initTestCase()
    {
        SKIP_WITHOUT_TEST_LAN();
        // Start() returns an empty string on success and the reason otherwise. A failure here
        // makes Qt Test run none of the test functions.
        const QString failure = lan.Start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void init()
    {
        // The switch is global and outlives the socket, so it is cleared before and after each
        // test; left on, it would double the log lines that other tests count.
        gbDebug = false;
        sink = std::make_unique<RecordingLogSink>();
        svr = std::make_unique<TUdpSvr>();
        svr->CreatLogCtrl(sink.get());
        received.clear();
        svr->SetOnRead([this](const QByteArray& AData, const TrSocketBinding& ABinding) {
            received.append({AData, ABinding});
        });
        // The modules live as long as the network, so what they heard in an earlier test has to be
        // dropped before anything is counted.
        modules().ClearHeard();
    }

    void cleanup()
    {
        // The socket goes first because it still holds the pointer to the sink.
        svr.reset();
        sink.reset();
        gbDebug = false;
    }

    void searchLeavesFromEveryLocalAddress()
    {
        // No F5Bindings call comes before this: the search has to open the bindings itself, one
        // for each local address.
        svr->SearchDev(lan.SearchWord, lan.Port);

        QCOMPARE(svr->BindingCount(), 2);
        QCOMPARE(svr->Binding(0).IP, QStringLiteral("198.18.1.1"));
        QCOMPARE(svr->Binding(1).IP, QStringLiteral("198.18.2.1"));
        QCOMPARE(svr->Binding(0).Port, lan.Port);
        QCOMPARE(svr->Binding(1).Port, lan.Port);
        QCOMPARE(sink->entries.first().message.text,
                 QStringLiteral("Local IP:\r\n198.18.1.1\r\n198.18.2.1\r\n\r\n"));
        for (const char* who :
             {"198.18.1.1:48899 -> 255.255.255.255:48899", "198.18.2.1:48899 -> 255.255.255.255:48899"}) {
            const auto lines = LogLinesOf(*sink, QLatin1String(who));
            QCOMPARE(lines.size(), 1);
            QCOMPARE(lines[0].message.text, lan.SearchWord);
        }

        QTRY_COMPARE(received.size(), 3);
        Settle();
        QCOMPARE(heardSenders(modules().HeardByListener()),
                 QStringList({"198.18.1.1:48899 findword", "198.18.2.1:48899 findword"}));
        // Each answer comes with the binding that heard it; our own broadcast is not among them.
        QCOMPARE(received.size(), 3);
        for (const Received& r : received) {
            const bool second = r.Binding.PeerIP.startsWith(QLatin1String("198.18.2."));
            QCOMPARE(r.Binding.BindIndex, second ? 1 : 0);
            QCOMPARE(r.Binding.IP, second ? QStringLiteral("198.18.2.1") : QStringLiteral("198.18.1.1"));
            QCOMPARE(r.Binding.Port, lan.Port);
            QCOMPARE(r.Binding.PeerPort, lan.Port);
            QVERIFY(lan.ModuleIps.contains(r.Binding.PeerIP));
            // An answer begins with the module's own address and a comma, so this ties the payload
            // to the peer address reported beside it.
            QVERIFY(r.Data.startsWith(r.Binding.PeerIP.toLatin1() + ','));
            QCOMPARE(
                LogLinesOf(*sink, QStringLiteral("%1:48899 <- %2:48899").arg(r.Binding.IP, r.Binding.PeerIP))
                    .size(),
                1);
        }
    }

    void secondSearchKeepsTheOpenBindings()
    {
        QVERIFY(svr->F5Bindings(lan.Port));
        const int linesAfterFirst = sink->entries.size();
        // A datagram waiting in a binding survives the second search only if its socket stays open.
        modules().Send(0, QHostAddress("198.18.1.1"), lan.Port, "waiting");
        // msleep does not run the event loop, so the datagram reaches the socket but stays unread
        // until after the search. With qWait it would be delivered too early and the test would
        // pass even if the sockets were reopened.
        QThread::msleep(50);
        svr->SearchDev(lan.SearchWord, lan.Port);

        // The modules answer the search as well, so the waiting datagram is looked for anywhere in
        // the list, not at a fixed position.
        QTRY_VERIFY(std::any_of(received.begin(), received.end(),
                                [](const Received& r) { return r.Data == "waiting"; }));
        for (int i = linesAfterFirst; i < sink->entries.size(); ++i)
            QVERIFY(!sink->entries[i].message.text.startsWith(QLatin1String("Local IP")));
        QCOMPARE(svr->BindingCount(), 2);
    }

    // The rule is a case-sensitive match on the first three characters: "ERROR" is red because it
    // begins with "ERR", while " ERR" is not because a space comes first.
    void receivedLineIsRedOnlyForUpperCaseErr_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QColor>("color");
        QTest::newRow("ERR at the start") << QByteArray("ERR=-1\r\n") << RxErrColor;
        QTest::newRow("ERROR at the start") << QByteArray("ERROR") << RxErrColor;
        QTest::newRow("lower-case err") << QByteArray("err=-1") << RxOkColor;
        QTest::newRow("Err mixed case") << QByteArray("Err") << RxOkColor;
        QTest::newRow("ERR after a space") << QByteArray(" ERR") << RxOkColor;
        QTest::newRow("OK") << QByteArray("+OK") << RxOkColor;
    }
    void receivedLineIsRedOnlyForUpperCaseErr()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QColor, color);
        QVERIFY(svr->F5Bindings(lan.Port));
        modules().Send(0, QHostAddress("198.18.1.1"), lan.Port, reply);
        QTRY_COMPARE(received.size(), 1);
        const auto lines = LogLinesOf(*sink, QStringLiteral("198.18.1.1:48899 <- 198.18.1.2:48899"));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].message.text, QString::fromLatin1(reply));
        QCOMPARE(lines[0].message.color, color);
    }

    void textIsSevenBitAsciiBothWays()
    {
        QVERIFY(svr->F5Bindings(lan.Port));
        // Each character outside ASCII becomes one question mark. The last of the three takes two
        // UTF-16 units yet gives a single mark, so the module hears three marks between A and z.
        svr->SendStrTo("198.18.1.2", lan.Port, QString::fromUtf8("A\u00e4\u20ac\U0001F600z\r\n"), 0);
        QTRY_COMPARE(modules().HeardBy(0).size(), 1);
        QCOMPARE(modules().HeardBy(0)[0].Data, QByteArray("A???z\r\n"));

        // The callback gets the bytes unchanged; only the logged text is reduced. There each byte
        // from 0x80 up gives its own mark, so C3 A9 80 becomes three, while 7F is still ASCII and
        // stays.
        modules().Send(0, QHostAddress("198.18.1.1"), lan.Port, "B\xC3\xA9\x80\x7F");
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received[0].Data, QByteArray("B\xC3\xA9\x80\x7F"));
        QCOMPARE(LogLinesOf(*sink, "198.18.1.1:48899 <- 198.18.1.2:48899")[0].message.text,
                 QStringLiteral("B???\x7F"));
    }

    void debugSwitchAddsHexLines()
    {
        gbDebug = true;
        QVERIFY(svr->F5Bindings(lan.Port));
        svr->SendStrTo("198.18.1.2", lan.Port, "AT\r\n", 0);
        // The length is given because the data starts with a zero byte; read as a C string it
        // would be empty.
        modules().Send(0, QHostAddress("198.18.1.1"), lan.Port, QByteArray("\x00\xFF", 2));
        QTRY_COMPARE(received.size(), 1);

        const auto tx = LogLinesOf(*sink, "198.18.1.1:48899 -> 198.18.1.2:48899");
        QCOMPARE(tx.size(), 2);
        QCOMPARE(tx[0].message.text, QStringLiteral("AT\r\n"));
        QVERIFY(tx[0].head.text.contains(QLatin1String("[Asc]")));
        // Two upper-case digits and a space for each byte, the last one included: A is 41, T is
        // 54, and the line end is 0D 0A.
        QCOMPARE(tx[1].message.text, QStringLiteral("41 54 0D 0A "));
        QVERIFY(tx[1].head.text.contains(QLatin1String("[Hex]")));
        const auto rx = LogLinesOf(*sink, "198.18.1.1:48899 <- 198.18.1.2:48899");
        QCOMPARE(rx.size(), 2);
        QCOMPARE(rx[1].message.text, QStringLiteral("00 FF "));
    }

    // An index outside the list selects every binding, whether it is too high or negative; with
    // two bindings only 0 and 1 pick a single one.
    void sendGoesThroughTheChosenBindingOrAll_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("senders");
        const QString first = QStringLiteral("198.18.1.1:48899 x");
        const QString second = QStringLiteral("198.18.2.1:48899 x");
        QTest::newRow("first binding") << 0 << QStringList{first};
        QTest::newRow("second binding") << 1 << QStringList{second};
        QTest::newRow("index 5 of 2: every binding") << 5 << QStringList{first, second};
        QTest::newRow("index -1: every binding") << -1 << QStringList{first, second};
    }
    void sendGoesThroughTheChosenBindingOrAll()
    {
        QFETCH(int, index);
        QFETCH(QStringList, senders);
        QVERIFY(svr->F5Bindings(lan.Port));
        svr->SendBufTo("198.18.1.2", lan.Port, "x", index);
        // Waits for the expected number, then settles, so that the comparison below also catches a
        // datagram sent through a binding that was not chosen.
        QTRY_COMPARE(modules().HeardBy(0).size(), senders.size());
        Settle();
        QCOMPARE(heardSenders(modules().HeardBy(0)), senders);
        // One log line per binding used: index 5 leaves three entries, the hint and two sends, and
        // 3 - 1 matches the two senders.
        QCOMPARE(LogLinesOf(*sink, QString()).size() - 1, senders.size()); // after the "Local IP" hint
    }

    void destinationThatIsNoAddressIsWarnedAndNothingSent_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::newRow("empty, as a device without a binding has") << QString();
        QTest::newRow("a word") << QStringLiteral("no address");
        QTest::newRow("IPv6") << QStringLiteral("::1");
    }
    void destinationThatIsNoAddressIsWarnedAndNothingSent()
    {
        QFETCH(QString, destination);
        QVERIFY(svr->F5Bindings(lan.Port));
        const int before = sink->entries.size();
        svr->SendStrTo(destination, lan.Port, "AT\r\n", -1);
        // Index -1 addresses both bindings, yet exactly one entry is added: the warning comes once
        // per call, not once per binding.
        QCOMPARE(sink->entries.size(), before + 1);
        QCOMPARE(sink->entries.last().message.text,
                 QStringLiteral("Not an IPv4 address: \"%1\"").arg(destination));
        QVERIFY(sink->entries.last().head.text.contains(QLatin1String("[Warn][UdpSvr]")));
    }

    void occupiedPortIsReportedAndNothingIsSent()
    {
        const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
        if (socat.isEmpty())
            QSKIP("socat is not installed");
        // socat starts in this thread's namespace, the tool's.
        QProcess holder;
        holder.start(socat, {QStringLiteral("UDP-RECV:%1").arg(lan.Port), QStringLiteral("-")});
        QVERIFY(holder.waitForStarted());
        // A failing QVERIFY returns from the function at once; the guard still ends the process
        // then, and does so before holder is destroyed.
        auto stopHolder = qScopeGuard([&holder] {
            holder.kill();
            holder.waitForFinished();
        });
        // waitForStarted only tells that the process runs, not that it has the port. A temporary
        // socket tries the port until binding fails, and gives it up again after each try that
        // succeeds.
        QTRY_VERIFY(!QUdpSocket().bind(QHostAddress::AnyIPv4, lan.Port));

        QVERIFY(!svr->F5Bindings(lan.Port));
        const QString warning =
            QStringLiteral("Port is occupied\r\nPort: 48899\r\nProcess ID: %1\r\nPath: %2")
                .arg(holder.processId())
                .arg(QFileInfo(socat).canonicalFilePath());
        QCOMPARE(sink->entries.last().message.text, warning);
        QCOMPARE(sink->entries.last().message.color, QColor(255, 0, 0));
        QVERIFY(!svr->Active());
        QCOMPARE(svr->BindingCount(), 0);

        svr->SearchDev(lan.SearchWord, lan.Port);
        Settle();
        QVERIFY(modules().HeardByListener().isEmpty());
        QCOMPARE(sink->entries.last().message.text, warning);

        // Without a log there is no check, but the bindings cannot open either.
        TUdpSvr quiet;
        QVERIFY(!quiet.F5Bindings(lan.Port));
        QVERIFY(!quiet.Active());
    }

    // Modules 0 and 1 are on the first link and module 2 on the second, so the sender's link, not
    // the destination address, gives the expected index.
    void broadcastRepliesReachTheBindingOfTheirInterface_data()
    {
        QTest::addColumn<int>("module");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<int>("bindIndex");
        QTest::newRow("limited broadcast on the second link") << 2 << "255.255.255.255" << 1;
        QTest::newRow("limited broadcast on the first link") << 1 << "255.255.255.255" << 0;
        QTest::newRow("subnet broadcast of the first link") << 0 << "198.18.1.255" << 0;
    }
    void broadcastRepliesReachTheBindingOfTheirInterface()
    {
        QFETCH(int, module);
        QFETCH(QString, destination);
        QFETCH(int, bindIndex);
        QVERIFY(svr->F5Bindings(lan.Port));
        modules().Send(module, QHostAddress(destination), lan.Port, "reply");
        QTRY_COMPARE(received.size(), 1);
        Settle();
        // Both bindings share the port, so the count is checked again after settling: a broadcast
        // must not be reported by the second binding too.
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0].Binding.BindIndex, bindIndex);
        QCOMPARE(received[0].Binding.IP, svr->Binding(bindIndex).IP);
        QCOMPARE(received[0].Binding.PeerIP, lan.ModuleIps[module]);
    }

    void activeWithoutBindingsOpensOneOnAnyAddress()
    {
        QVERIFY(svr->SetActive(true));
        QCOMPARE(svr->BindingCount(), 1);
        QCOMPARE(svr->Binding(0).IP, QStringLiteral("0.0.0.0"));
        QVERIFY(svr->Binding(0).Port != 0);

        QVERIFY(svr->SetActive(false));
        QVERIFY(!svr->Active());
        // Sent to the port after closing; the settling time gives it every chance to arrive, so an
        // empty list shows that nothing is read while inactive.
        modules().Send(0, QHostAddress("198.18.1.1"), lan.Port, "late");
        Settle();
        QVERIFY(received.isEmpty());
        // Inactive at a search: the bindings are built again over the local addresses.
        svr->SearchDev(lan.SearchWord, lan.Port);
        QCOMPARE(svr->BindingCount(), 2);
        QVERIFY(svr->Active());
    }
};

// Creates a QCoreApplication, which supplies the event loop the sockets and waits need without
// requiring a display.
QTEST_GUILESS_MAIN(TestUdpSvr)
#include "tst_UdpSvr.moc"

// The bind helper serves only the upgrade ports, over UDP, on this computer's addresses, and hands
// the bound socket back; when it cannot, the caller learns why in words that name the fix.
#include "BindHelperReply.h"
#include "uPrivilegedBind.h"

#include <QFile>
#include <QNetworkDatagram>
#include <QProcess>
#include <QUdpSocket>
#include <QtTest>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString Helper = QStringLiteral(TARVO_BIN_DIR "/tarvo-bind-helper");

// The helper with the far end of a packet channel as its standard input, talked to request by
// request.
class THelperSession
{
public:
    // Control passes from the constructor, which starts the helper, through any number of Ask
    // calls to CloseChannel, which is what tells the helper to end. The object owns FPair[0]
    // throughout; FPair[1] is given up as soon as the helper runs.
    THelperSession()
    {
        // SOCK_SEQPACKET keeps message boundaries, so one send is one request and one recvmsg is
        // one reply, with no framing. SOCK_CLOEXEC keeps both original descriptors out of the
        // helper: a leaked copy of FPair[0] there would keep the channel open after the test
        // closed its own.
        socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, FPair);
        const int helperEnd = FPair[1];
        // Runs in the child between fork and exec. The copy that dup2 makes does not carry the
        // close-on-exec flag, so it alone survives into the helper as its standard input.
        FProcess.setChildProcessModifier([helperEnd] { dup2(helperEnd, STDIN_FILENO); });
        FProcess.start(Helper, {});
        FProcess.waitForStarted();
        // With this copy gone the far end lives only in the helper, so if the helper dies, recvmsg
        // in Ask returns instead of blocking for good.
        close(FPair[1]);
    }
    ~THelperSession()
    {
        // The channel must close before the wait, because the helper runs until it sees its end;
        // killing it is the fallback after two seconds.
        CloseChannel();
        if (!FProcess.waitForFinished(2000))
            FProcess.kill();
    }

    // The reply to ARequest, and whether a descriptor came with it.
    QByteArray Ask(const QByteArray& ARequest, bool* AbDescriptor = nullptr)
    {
        send(FPair[0], ARequest.constData(), size_t(ARequest.size()), MSG_NOSIGNAL);
        const BindHelperReply reply = ReceiveBindHelperReply(FPair[0]);
        if (AbDescriptor)
            *AbDescriptor = reply.Descriptor >= 0;
        if (reply.Descriptor >= 0)
            close(reply.Descriptor);
        return reply.Text;
    }

    void CloseChannel()
    {
        // The -1 makes a second call harmless: a test may close the channel itself and the
        // destructor then closes nothing, rather than a number that has since been reused.
        if (FPair[0] >= 0)
            close(FPair[0]);
        FPair[0] = -1;
    }
    QProcess& Process() { return FProcess; }

private:
    int FPair[2] = {-1, -1};
    QProcess FProcess;
};

// Runs this test function again as user nobody, who may not bind ports below 1024; false when the
// caller is that rerun already.
bool RerunAsNobody(const QString& AFunction)
{
    // Only root can change user, so any other caller gets false and runs the test body directly;
    // the rerun takes this same way out.
    if (geteuid() != 0)
        return false;
    QProcess rerun;
    rerun.setProcessChannelMode(QProcess::MergedChannels);
    // Qt Test runs just the functions named on its command line, so the same program started with
    // AFunction repeats one test, or one row when given as "function:tag".
    rerun.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "--inh-caps=-all",
                            QCoreApplication::applicationFilePath(), AFunction});
    // QSKIP and QFAIL contain a bare return, which a function returning bool cannot use, so the
    // functions behind them are called directly.
    if (!rerun.waitForFinished(20000))
        QTest::qSkip("setpriv (util-linux) cannot run here", __FILE__, __LINE__);
    // The rerun's merged output becomes the failure message here, since its own report would
    // otherwise be lost.
    const QString output = QString::fromLocal8Bit(rerun.readAll());
    if (!(rerun.exitStatus() == QProcess::NormalExit && rerun.exitCode() == 0))
        QTest::qFail(qPrintable(output), __FILE__, __LINE__);
    return true;
}

} // namespace

class TestPrivilegedBind : public QObject
{
    Q_OBJECT
private slots:
    void helperRefusesAnyOtherRequest_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("TCP") << QByteArray("TCP 127.0.0.1 69 EXCLUSIVE")
                             << QByteArray("REFUSED only UDP sockets are served");
        QTest::newRow("port 80") << QByteArray("UDP 127.0.0.1 80 EXCLUSIVE")
                                 << QByteArray("REFUSED only ports 9, 67, 68 and 69 are served");
        QTest::newRow("port 69 plus 65536") << QByteArray("UDP 127.0.0.1 65605 SHARED")
                                            << QByteArray("REFUSED only ports 9, 67, 68 and 69 are served");
        QTest::newRow("signed port") << QByteArray("UDP 127.0.0.1 -69 SHARED")
                                     << QByteArray("REFUSED only ports 9, 67, 68 and 69 are served");
        QTest::newRow("foreign address") << QByteArray("UDP 198.51.100.7 67 SHARED")
                                         << QByteArray("REFUSED not an address of this computer");
        QTest::newRow("IPv6") << QByteArray("UDP ::1 67 SHARED") << QByteArray("REFUSED no IPv4 address");
        QTest::newRow("host name") << QByteArray("UDP localhost 67 SHARED")
                                   << QByteArray("REFUSED no IPv4 address");
        QTest::newRow("mode missing")
            << QByteArray("UDP 127.0.0.1 69") << QByteArray("REFUSED malformed request");
        QTest::newRow("word too many")
            << QByteArray("UDP 127.0.0.1 69 SHARED now") << QByteArray("REFUSED malformed request");
        QTest::newRow("unknown mode")
            << QByteArray("UDP 127.0.0.1 69 RAW") << QByteArray("REFUSED the mode is SHARED or EXCLUSIVE");
        // An empty packet is a request too, not the caller's end.
        QTest::newRow("empty") << QByteArray() << QByteArray("REFUSED malformed request");
        // Read as text up to the NUL, the request would be a valid one.
        QTest::newRow("NUL inside") << QByteArray("UDP 127.0.0.1 69 SHARED\0 80", 27)
                                    << QByteArray("REFUSED malformed request");
        // Cut at the helper's buffer, the first bytes alone would be a valid request.
        QTest::newRow("overlong") << QByteArray("UDP 127.0.0.1 69 SHARED" + QByteArray(100, ' '))
                                  << QByteArray("REFUSED malformed request");
    }
    void helperRefusesAnyOtherRequest()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, reply);
        THelperSession helper;
        bool descriptor = true;
        QCOMPARE(helper.Ask(request, &descriptor), reply);
        QVERIFY(!descriptor);
        // A refusal ends nothing: the next request is served.
        QVERIFY(helper.Ask("UDP 127.0.0.1 69 SHARED").startsWith(geteuid() == 0 ? "OK" : "ERR 13"));
    }

    void helperEndsWhenTheCallerCloses()
    {
        THelperSession helper;
        // Tells a helper that never started, or ended early, from one that ends because of the
        // close.
        QVERIFY(helper.Process().state() == QProcess::Running);
        helper.CloseChannel();
        QVERIFY(helper.Process().waitForFinished(2000));
        QCOMPARE(helper.Process().exitCode(), 0);
    }

    // Here standard input is QProcess's pipe, which stays open, so ending within two seconds shows
    // that the helper does not wait for requests on it. Exit code 2 sets this apart from the 0 of
    // a normal end.
    void helperStartedByHandSaysWhatItIsFor()
    {
        QProcess helper;
        helper.start(Helper, {});
        QVERIFY(helper.waitForFinished(2000));
        QCOMPARE(helper.exitCode(), 2);
        QVERIFY(helper.readAllStandardError().contains("not meant to be run by hand"));
    }

    void boundSocketIsAdoptedAndReceives()
    {
        if (geteuid() != 0)
            QSKIP("the helper holds no capability in a build tree; only root can bind port 69 here");
        // Two shared sockets on the broadcast port, as the upgrade server opens them.
        const TPrivilegedBinding wildcard = BindPrivilegedUdp(QHostAddress::AnyIPv4, 67, true, Helper);
        // The wildcard address covers loopback too, so this second bind to port 67 succeeds only
        // if both sockets are shared.
        const TPrivilegedBinding loopback = BindPrivilegedUdp(QHostAddress::LocalHost, 67, true, Helper);
        QVERIFY2(wildcard.Descriptor >= 0, qPrintable(wildcard.Reason));
        QVERIFY2(loopback.Descriptor >= 0, qPrintable(loopback.Reason));
        // The caller owns the returned descriptors. This one is closed by hand, which leaves the
        // loopback socket alone to receive the datagram below.
        close(int(wildcard.Descriptor));

        QUdpSocket server;
        // The socket is bound already, so QUdpSocket is told BoundState and reads port and address
        // back from the descriptor, which it closes from now on.
        QVERIFY(server.setSocketDescriptor(loopback.Descriptor, QAbstractSocket::BoundState));
        QCOMPARE(server.localPort(), quint16(67));
        QCOMPARE(server.localAddress(), QHostAddress(QHostAddress::LocalHost));
        QUdpSocket client;
        client.writeDatagram("hello", QHostAddress::LocalHost, 67);
        QTRY_VERIFY(server.hasPendingDatagrams());
        QCOMPARE(server.receiveDatagram().data(), QByteArray("hello"));
    }

    void missingPrivilegeIsExplainedWithItsFix_data()
    {
        QTest::addColumn<QString>("helper");
        QTest::addColumn<QString>("reason");
        // The %1 in each reason stands for the helper path of the same row and is filled in just
        // before the comparison.
        QTest::newRow("no helper") << "missing-helper"
                                   << "the bind helper that holds it (%1) is missing; install the package "
                                      "velmar-tarvo-p, or run this program with that privilege";
        QTest::newRow("helper not executable")
            << "not-executable"
            << "this user may not run the bind helper that holds it (%1); join the group "
               "dialout (sudo usermod -aG dialout $USER), then log out and in again";
        QTest::newRow("helper without capability")
            << Helper
            << "the bind helper %1 does not hold it; give it back with: sudo setcap "
               "cap_net_bind_service=ep %1";
    }
    // The file is created before the rerun and gets no execute permission. When root made it, the
    // rerun cannot open it for writing, which is why a failed open is passed over.
    void missingPrivilegeIsExplainedWithItsFix()
    {
        QFile file("not-executable");
        if (file.open(QIODevice::WriteOnly))
            file.write("#!/bin/sh\n");
        file.close();
        // Naming function and row keeps the rerun to the current case. Its result already counts
        // for this one, so the body must not also run as root, who could bind the port.
        if (RerunAsNobody(QStringLiteral("%1:%2").arg(QTest::currentTestFunction(), QTest::currentDataTag())))
            return;
        QFETCH(QString, helper);
        QFETCH(QString, reason);
        // Linux lets every user bind ports from this value upwards. At 69 or below the bind would
        // succeed and there would be no reason to compare.
        QFile start("/proc/sys/net/ipv4/ip_unprivileged_port_start");
        if (start.open(QIODevice::ReadOnly) && start.readAll().trimmed().toInt() <= 69)
            QSKIP("every user may open port 69 on this machine");
        const TPrivilegedBinding binding = BindPrivilegedUdp(QHostAddress::LocalHost, 69, false, helper);
        QCOMPARE(binding.Descriptor, qintptr(-1));
        QCOMPARE(binding.Reason, reason.arg(helper));
    }
};

QTEST_GUILESS_MAIN(TestPrivilegedBind)
#include "tst_PrivilegedBind.moc"

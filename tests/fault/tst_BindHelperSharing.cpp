// The bind helper run by a technician (a member of the serial ports' group, not root) beside a root
// service on the upgrade's broadcast port, in a test network: it never shares that service's port,
// so the service keeps its traffic; the technician's own pair of a station address and the wildcard
// still binds.
#include "BindHelperReply.h"
#include "SkipWithoutTestLan.h"
#include "TestLan.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString Helper = QStringLiteral(TARVO_BIN_DIR "/tarvo-bind-helper");
const char* const StationIp = "198.18.1.1";
constexpr quint16 ServicePort = 67;

int Reuse(bool AbAddress, bool AbPort)
{
    return (AbAddress ? 1 : 0) | (AbPort ? 2 : 0);
}

// A UDP socket of this (root) process bound to AIp:APort with the reuse options AiReuse; -1 on failure.
int BindAsRoot(const char* AIp, quint16 APort, int AiReuse)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(APort);
    inet_pton(AF_INET, AIp, &where.sin_addr);
    if ((AiReuse & 1) && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0)
        return -1;
    if ((AiReuse & 2) && setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) != 0)
        return -1;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool Readable(int AFd, int AiTimeoutMs)
{
    pollfd ready{AFd, POLLIN, 0};
    return poll(&ready, 1, AiTimeoutMs) == 1;
}

// The helper's reply to ARequest, run as user nobody in group dialout with only the capability the
// package gives the helper; the socket that came with it in *AFd (-1 for none).
QByteArray AskAsTechnician(const QByteArray& ARequest, int* AFd)
{
    *AFd = -1;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
        return "no channel";
    QProcess helper;
    const int helperEnd = pair[1];
    helper.setChildProcessModifier([helperEnd] { dup2(helperEnd, STDIN_FILENO); });
    helper.setProcessChannelMode(QProcess::ForwardedChannels);
    helper.start(QStringLiteral("setpriv"),
                 {"--reuid=65534", "--regid=65534", "--groups=dialout", "--inh-caps=-all,+net_bind_service",
                  "--ambient-caps=+net_bind_service", Helper});
    close(pair[1]);
    QByteArray reply;
    if (helper.waitForStarted(5000) &&
        send(pair[0], ARequest.constData(), size_t(ARequest.size()), MSG_NOSIGNAL) == ARequest.size() &&
        Readable(pair[0], 5000)) {
        const BindHelperReply answer = ReceiveBindHelperReply(pair[0]);
        *AFd = answer.Descriptor;
        reply = answer.Text;
    }
    close(pair[0]);
    if (!helper.waitForFinished(5000))
        helper.kill();
    return reply;
}

} // namespace

class TestBindHelperSharing : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestLan> lan;

    // A datagram from the module side of the network to the station's address on the service port.
    void SendToStation(const QByteArray& AData)
    {
        QVERIFY(lan->EnterModules());
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(ServicePort);
        inet_pton(AF_INET, StationIp, &to.sin_addr);
        const ssize_t sent = sendto(fd, AData.constData(), size_t(AData.size()), 0,
                                    reinterpret_cast<const sockaddr*>(&to), sizeof to);
        close(fd);
        QVERIFY(lan->EnterTool());
        QCOMPARE(sent, ssize_t(AData.size()));
    }

private slots:
    void initTestCase()
    {
        SKIP_WITHOUT_TEST_LAN();
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("setpriv (util-linux) is not installed");
        lan = std::make_unique<TestLan>(QList<TestLan::Link>{{"198.18.1.1/24", {"198.18.1.2/24"}}});
        QVERIFY2(lan->Error().isEmpty(), qPrintable(lan->Error()));
        QVERIFY(lan->EnterTool());
    }
    void cleanupTestCase()
    {
        if (lan)
            lan->EnterHost();
    }

    void aRootServicesPortIsNeverShared_data()
    {
        QTest::addColumn<QString>("serviceIp");
        QTest::addColumn<int>("serviceReuse");
        QTest::addColumn<QString>("askedIp");
        QTest::newRow("same address, service shares by address")
            << StationIp << Reuse(true, false) << StationIp;
        QTest::newRow("wildcard beside a wildcard service sharing both ways")
            << "0.0.0.0" << Reuse(true, true) << "0.0.0.0";
        // The more specific binding would take the service's unicast requests.
        QTest::newRow("station address beside a wildcard service")
            << "0.0.0.0" << Reuse(true, false) << StationIp;
    }
    void aRootServicesPortIsNeverShared()
    {
        QFETCH(QString, serviceIp);
        QFETCH(int, serviceReuse);
        QFETCH(QString, askedIp);
        const int service = BindAsRoot(qPrintable(serviceIp), ServicePort, serviceReuse);
        QVERIFY(service >= 0);
        int taken = -1;
        const QByteArray reply = AskAsTechnician(
            QStringLiteral("UDP %1 %2 SHARED").arg(askedIp).arg(ServicePort).toLatin1(), &taken);
        if (taken >= 0)
            close(taken);
        QCOMPARE(reply, QByteArray("ERR ") + QByteArray::number(EADDRINUSE));
        SendToStation("DHCPREQUEST");
        QVERIFY(Readable(service, 5000));
        char data[64];
        QCOMPARE(recv(service, data, sizeof data, 0), ssize_t(11));
        close(service);
    }

    void theTechniciansOwnPairStillBinds()
    {
        int station = -1;
        int wildcard = -1;
        QCOMPARE(AskAsTechnician(QStringLiteral("UDP %1 67 SHARED").arg(StationIp).toLatin1(), &station),
                 QByteArray("OK"));
        QCOMPARE(AskAsTechnician("UDP 0.0.0.0 67 SHARED", &wildcard), QByteArray("OK"));
        QVERIFY(station >= 0 && wildcard >= 0);
        SendToStation("BOOTREQUEST");
        QVERIFY(Readable(station, 5000));
        close(station);
        close(wildcard);
    }
};

QTEST_GUILESS_MAIN(TestBindHelperSharing)
#include "tst_BindHelperSharing.moc"

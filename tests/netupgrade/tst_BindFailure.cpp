// A port below 1024 that cannot be opened without root is explained in words a technician can act on.
#include "uUdpBindingSet.h"

#include <QFile>
#include <QProcess>
#include <QtTest>
#include <unistd.h>

class TestBindFailure : public QObject
{
    Q_OBJECT
private slots:
    // The whole error text is compared, including the path where the helper was looked for, so a
    // change of wording must be made here too.
    void privilegedPortNamesTheMissingRight()
    {
        if (geteuid() == 0) {
            // Root may bind anything: run this check again as an ordinary user.
            QProcess rerun;
            // Puts both output streams into the one text searched and printed below.
            rerun.setProcessChannelMode(QProcess::MergedChannels);
            // The child runs just this one test as user 65534 without capabilities, so it takes
            // the path below and does not start another child.
            rerun.start("setpriv",
                        {"--reuid=65534", "--regid=65534", "--clear-groups", "--inh-caps=-all",
                         QCoreApplication::applicationFilePath(), "privilegedPortNamesTheMissingRight"});
            if (!rerun.waitForFinished(20000))
                QSKIP("setpriv (util-linux) cannot run here");
            const QString output = QString::fromLocal8Bit(rerun.readAll());
            // A skipped test still exits with 0, so the skip is passed on here with its reason, up
            // to the line end, instead of counting as a pass.
            if (output.contains("SKIP   :"))
                QSKIP(qPrintable(output.section("SKIP   :", 1).section('\n', 0, 0)));
            QVERIFY2(rerun.exitStatus() == QProcess::NormalExit && rerun.exitCode() == 0, qPrintable(output));
            return;
        }
        // The file holds the lowest port open to ordinary users; at 69 or below the bind would
        // succeed and prove nothing.
        QFile start("/proc/sys/net/ipv4/ip_unprivileged_port_start");
        if (start.open(QIODevice::ReadOnly) && start.readAll().trimmed().toInt() <= 69)
            QSKIP("every user may open port 69 on this machine");
        TUdpBindingSet tftp(69, false);
        tftp.SetAddresses({"127.0.0.1"});
        QString error;
        QVERIFY(!tftp.Activate(&error));
        QVERIFY(!tftp.Active());
        // No bind helper lies beside a test program.
        QCOMPARE(error,
                 QStringLiteral("Cannot open UDP port 69 on 127.0.0.1: ports below 1024 need a privilege "
                                "this user lacks, and the bind helper that holds it "
                                "(%1/tarvo-bind-helper) is missing; install the package velmar-tarvo-p, "
                                "or run this program with that privilege")
                     .arg(QCoreApplication::applicationDirPath()));
    }
};

QTEST_GUILESS_MAIN(TestBindFailure)
#include "tst_BindFailure.moc"

// Why a serial port would not open: the sentence for each state of the device file, the programs
// found holding a port (in a made-up /proc and in the real one), and the whole diagnosis on files
// that are really there or not.
#include "PtyFarEnd.h"
#include "uPortDiagnosis.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The data table keeps its cells by meta-type, so the struct is declared to that system for
// addColumn and QFETCH to use.
Q_DECLARE_METATYPE(TPortFileState)

class TestPortDiagnosis : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void reasonForEachState_data()
    {
        QTest::addColumn<TPortFileState>("state");
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("reason");
        // A value-initialised state stands for a file that is not there. The rows below start from
        // true and clear at most one later flag, so each sentence has a single cause.
        QTest::newRow("missing") << TPortFileState{} << false
                                 << "No such port: /dev/ttyUSB0 does not exist (unplugged, or another name).";
        // Access is granted here, so the sentence can come only from the false second flag, the
        // one for a character device.
        QTest::newRow("not a character device")
            << TPortFileState{true, false, true, "root"} << false << "/dev/ttyUSB0 is not a serial device.";
        QTest::newRow("no permission names the group and how to join it")
            << TPortFileState{true, true, false, "dialout"} << false
            << "Permission denied: /dev/ttyUSB0 belongs to the group dialout; add your user to the dialout "
               "group: sudo usermod -aG dialout $USER, then log out and in.";
        QTest::newRow("held by another program") << TPortFileState{true, true, true, "dialout"} << true
                                                 << "/dev/ttyUSB0 is busy: held open by minicom (PID 4242).";
        // A usable device without a holder leaves nothing to say, and the reason is then an empty
        // string rather than a general sentence.
        QTest::newRow("nothing to explain") << TPortFileState{true, true, true, "dialout"} << false << "";
    }
    void reasonForEachState()
    {
        QFETCH(TPortFileState, state);
        QFETCH(bool, held);
        QFETCH(QString, reason);
        const QList<TPortHolder> holders =
            held ? QList<TPortHolder>{{4242, "minicom"}} : QList<TPortHolder>{};
        QCOMPARE(PortFailureReason("/dev/ttyUSB0", state, holders), reason);
    }

    void holdersAreFoundByTheirDescriptorLinks()
    {
        // A made-up process table: 10 holds the port, 11 holds another file, 12 is the asking one.
        const QString proc = dir.filePath("proc");
        const QString port = dir.filePath("ttyFAKE0");
        QFile(port).open(QIODevice::WriteOnly);
        const auto process = [&](const char* pid, const char* name, const QString& file) {
            QVERIFY(QDir().mkpath(proc + "/" + pid + "/fd"));
            QFile comm(proc + "/" + pid + "/comm");
            QVERIFY(comm.open(QIODevice::WriteOnly));
            // The name is written with a line end, yet plain "minicom" is expected below, so the
            // reader has to strip it.
            comm.write(QByteArray(name) + "\n");
            QVERIFY(QFile::link(file, proc + "/" + pid + "/fd/3"));
        };
        process("10", "minicom", port);
        // Nothing creates "other". A symbolic link may point at a missing file, so the entry still
        // counts as a descriptor on something else.
        process("11", "bash", dir.filePath("other"));
        process("12", "tarvo", port);
        // Both 10 and 12 link to the port; naming 12 as the process to leave out brings the result
        // down to one.
        const QList<TPortHolder> holders = ProcessesHoldingFile(port, proc, 12);
        QCOMPARE(holders.size(), 1);
        QCOMPARE(holders[0].Pid, qint64(10));
        QCOMPARE(holders[0].Name, QString("minicom"));
    }

    void programHoldingAPseudoTerminalIsNamed()
    {
        PtyFarEnd line;
        QVERIFY(line.IsOpen());
        QProcess holder;
        // The child gets the terminal as its standard input, so its descriptor 0 leads to the path
        // being searched.
        holder.setStandardInputFile(line.SlavePath());
        holder.start("sleep", {"30"});
        QVERIFY(holder.waitForStarted());
        // QProcess gives 0 as the id once the child has ended, so it is read before the kill.
        const qint64 pid = holder.processId();
        const QList<TPortHolder> holders =
            ProcessesHoldingFile(line.SlavePath(), "/proc", QCoreApplication::applicationPid());
        // QCOMPARE returns from the function on a mismatch, so the child is ended before the
        // comparisons.
        holder.kill();
        holder.waitForFinished();
        QCOMPARE(holders.size(), 1);
        QCOMPARE(holders[0].Pid, pid);
        QCOMPARE(holders[0].Name, QString("sleep"));
    }

    void wholeDiagnosisLooksAtTheFile()
    {
        QVERIFY(DiagnosePortOpenFailure(dir.filePath("gone")).startsWith("No such port: "));
        QFile plain(dir.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        QCOMPARE(DiagnosePortOpenFailure(plain.fileName()), plain.fileName() + " is not a serial device.");
        // A bare name gets the /dev/ prefix, while an absolute path comes back unchanged.
        QCOMPARE(PortDevicePath("ttyUSB0"), QString("/dev/ttyUSB0"));
        QCOMPARE(PortDevicePath("/dev/pts/3"), QString("/dev/pts/3"));
    }
};

QTEST_MAIN(TestPortDiagnosis)
#include "tst_PortDiagnosis.moc"

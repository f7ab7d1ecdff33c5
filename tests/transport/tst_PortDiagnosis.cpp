// Why a serial port would not open: the sentence for each state of the device file, the programs
// found holding a port (in a made-up /proc and in the real one), and the whole diagnosis on files
// that are really there or not, on a device that is no terminal and on a pseudo-terminal.
#include "PtyFarEnd.h"
#include "uPortDiagnosis.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// QtTest keeps table cells as QVariant, so the type has to be known to the meta-type system before
// addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(TPortFileState)

class TestPortDiagnosis : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void reasonForEachState_data()
    {
        // A character device that opened as a terminal, owned by AOwner:AGroup with AMode.
        const auto device = [](const QString& AOwner, const QString& AGroup, unsigned AMode,
                               bool AAccessible) {
            // Terminal isn't set here, so these rows rely on its default being true; nullDevice
            // below switches it off.
            TPortFileState state;
            state.Exists = true;
            state.CharacterDevice = true;
            state.Accessible = AAccessible;
            state.Owner = AOwner;
            state.Group = AGroup;
            // Octal 060 is the group's read and write bits, and both are needed: 0660 gives 060
            // and passes, 0644 gives 040 and 0600 gives 0, which don't.
            state.GroupMayUse = (AMode & 060) == 060;
            state.AdminGroup = AGroup == "root";
            state.Mode = AMode;
            return state;
        };
        TPortFileState plainFile = device("root", "root", 0644, true);
        plainFile.CharacterDevice = false;
        // Everyone may open this one, so neither permission nor device type can explain the
        // failure; only the missing terminal can.
        TPortFileState nullDevice = device("root", "root", 0666, true);
        nullDevice.Terminal = false;

        QTest::addColumn<TPortFileState>("state");
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << TPortFileState{} << false
                                 << "No such port: /dev/ttyUSB0 does not exist (unplugged, or another name).";
        QTest::newRow("not a character device")
            << plainFile << false << "/dev/ttyUSB0 is not a serial device.";
        // A holder is given on purpose: the check for a terminal must come before the one for
        // holders, or the reason would be "busy".
        QTest::newRow("a device held by everyone but no terminal")
            << nullDevice << true << "/dev/ttyUSB0 is not a serial device.";
        // The group already has read and write access, so joining it is enough and the advice
        // leaves out chgrp and chmod.
        QTest::newRow("no permission names the group and how to join it")
            << device("root", "dialout", 0660, false) << false
            << "Permission denied: /dev/ttyUSB0 belongs to the group dialout; add your user to the dialout "
               "group: sudo usermod -aG dialout $USER, then log out and in.";
        // Mode 0600 gives the group nothing, so joining it wouldn't help. As root is the
        // administrators' group, dialout is proposed in its place.
        QTest::newRow("owner only: the port needs a group first")
            << device("root", "root", 0600, false) << false
            << "Permission denied: /dev/ttyUSB0 (mode 0600) may be used by its owner root only. Give the "
               "port to the "
               "group dialout: sudo chgrp dialout /dev/ttyUSB0 && sudo chmod g+rw /dev/ttyUSB0 (for good: a "
               "udev rule with GROUP=\"dialout\", MODE=\"0660\"), then add your user to it: sudo usermod "
               "-aG dialout $USER, and log out and in.";
        // Here the group is an ordinary one that merely lacks rights, so the commands name uucp
        // and don't fall back to dialout.
        QTest::newRow("a user group without rights keeps its group")
            << device("root", "uucp", 0600, false) << false
            << "Permission denied: /dev/ttyUSB0 (mode 0600) may be used by its owner root only. Give the "
               "port to the "
               "group uucp: sudo chgrp uucp /dev/ttyUSB0 && sudo chmod g+rw /dev/ttyUSB0 (for good: a udev "
               "rule with GROUP=\"uucp\", MODE=\"0660\"), then add your user to it: sudo usermod -aG uucp "
               "$USER, and log out and in.";
        // The group does have rights here, but the advice must not send a user into root's group.
        // The first sentence changes too, as the owner is no longer alone.
        QTest::newRow("the administrators' group is never the one to join")
            << device("root", "root", 0660, false) << false
            << "Permission denied: /dev/ttyUSB0 (mode 0660) may be used by its owner root and the "
               "administrators' group root only. Give the port to the group dialout: sudo chgrp dialout "
               "/dev/ttyUSB0 && sudo "
               "chmod g+rw /dev/ttyUSB0 (for good: a udev rule with GROUP=\"dialout\", MODE=\"0660\"), "
               "then add your user to it: sudo usermod -aG dialout $USER, and log out and in.";
        // The holder is named only once the device exists, is a terminal and may be opened by the
        // user.
        QTest::newRow("held by another program") << device("root", "dialout", 0660, true) << true
                                                 << "/dev/ttyUSB0 is busy: held open by minicom (PID 4242).";
        // An empty string means that neither the file's state nor a holder explains the failure.
        QTest::newRow("nothing to explain") << device("root", "dialout", 0660, true) << false << "";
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
        // The temporary QFile creates the empty file and closes it at the end of the statement, so
        // the test itself doesn't keep it open.
        QFile(port).open(QIODevice::WriteOnly);
        // Builds the parts of a process entry that the search needs, laid out as Linux does: the
        // name in comm and a symbolic link for each open descriptor under fd.
        const auto process = [&](const char* pid, const char* name, const QString& file) {
            QVERIFY(QDir().mkpath(proc + "/" + pid + "/fd"));
            QFile comm(proc + "/" + pid + "/comm");
            QVERIFY(comm.open(QIODevice::WriteOnly));
            // Linux ends comm with a line feed. The name is expected back without it.
            comm.write(QByteArray(name) + "\n");
            QVERIFY(QFile::link(file, proc + "/" + pid + "/fd/3"));
        };
        process("10", "minicom", port);
        // The file "other" is never created, so this link points nowhere. It must be passed over
        // without disturbing the search.
        process("11", "bash", dir.filePath("other"));
        process("12", "tarvo", port);
        // Process 12 holds the port as well, but it is passed as the asking process and must be
        // left out, which leaves process 10 alone.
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
        // The child gets the terminal as its standard input, so it holds the device open without
        // having to do anything with it.
        holder.setStandardInputFile(line.SlavePath());
        holder.start("sleep", {"30"});
        // The search may run only after the child has started; before that there is no process
        // with this name and descriptor to find.
        QVERIFY(holder.waitForStarted());
        // Taken while the child runs, because QProcess gives 0 once it has ended.
        const qint64 pid = holder.processId();
        const QList<TPortHolder> holders =
            ProcessesHoldingFile(line.SlavePath(), "/proc", QCoreApplication::applicationPid());
        // The child is ended before the comparisons: a failed QCOMPARE returns at once and would
        // leave it running.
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
        // The path is absolute and appears in the sentence unchanged.
        QCOMPARE(DiagnosePortOpenFailure(plain.fileName()), plain.fileName() + " is not a serial device.");
        // Every process holds /dev/null open; it is no terminal, so none of them is to blame.
        QCOMPARE(DiagnosePortOpenFailure("/dev/null"), QString("/dev/null is not a serial device."));
        PtyFarEnd line;
        QVERIFY(line.IsOpen());
        // Only the wrong reason is excluded, since what else the diagnosis says of a working
        // terminal depends on who holds it.
        QVERIFY(!DiagnosePortOpenFailure(line.SlavePath()).contains("not a serial device"));
        // A bare name is looked up under /dev, while a path that is already complete stays as it
        // is.
        QCOMPARE(PortDevicePath("ttyUSB0"), QString("/dev/ttyUSB0"));
        QCOMPARE(PortDevicePath("/dev/pts/3"), QString("/dev/pts/3"));
    }
};

QTEST_MAIN(TestPortDiagnosis)
#include "tst_PortDiagnosis.moc"

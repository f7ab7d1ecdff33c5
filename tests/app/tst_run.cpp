// The project's start script as the README has a newcomer use it: "./run" starts the simulated
// module beside the window, and closing the window, or Ctrl+C at the terminal, ends both.
#include "ProcessSignals.h"

#include <QDir>
#include <QProcess>
#include <QtTest>
#include <csignal>
#include <unistd.h>

namespace {

// The processes running the program at AsPath, by process id.
QList<qint64> ProcessesOf(const QString& AsPath)
{
    QList<qint64> found;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (isPid && QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).symLinkTarget() == AsPath)
            found << pid;
    }
    return found;
}

// The virtual X servers whose arguments name a file under AsFolder.
QList<qint64> ScreensUnder(const QString& AsFolder)
{
    QList<qint64> found;
    for (qint64 pid : ProcessesOf(QStringLiteral("/usr/bin/Xvfb"))) {
        QFile arguments(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (arguments.open(QIODevice::ReadOnly) && arguments.readAll().contains(AsFolder.toLocal8Bit()))
            found << pid;
    }
    return found;
}

} // namespace

class TestRun : public QObject
{
    Q_OBJECT

    QString bin;
    QList<qint64> simulators;

    // A fresh build tree of its own holding the two programs, and a cmake that finds it built already,
    // so the script goes straight to starting them.
    QString prepareBuildTree()
    {
        const QString tree = QDir::currentPath() + "/build";
        if (!QDir(tree).removeRecursively())
            return QString();
        bin = tree + "/bin";
        const QString tools = QDir::currentPath() + "/tools";
        if (!QDir().mkpath(bin) || !QDir().mkpath(tools))
            return QString();
        for (const char* program : {"Velmar_Tarvo_P", "tarvo-modsim"})
            if (!QFile::copy(QStringLiteral(TARVO_BIN_DIR "/") + program, bin + "/" + program))
                return QString();
        QFile cmake(tools + "/cmake");
        if (!cmake.open(QIODevice::WriteOnly) || cmake.write("#!/bin/sh\nexit 0\n") < 0)
            return QString();
        cmake.close();
        cmake.setPermissions(cmake.permissions() | QFileDevice::ExeOwner);
        return tree;
    }

    // Starts the script with no display, as on a bare server, in a process group of its own as a
    // terminal's shell starts a command.
    void startRun(QProcess& ARun, const QString& AsTree)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("BUILD_DIR", AsTree);
        environment.insert("PATH", QDir::currentPath() + "/tools:" + environment.value("PATH"));
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        // The program draws on the script's X screen, as a technician's does, not offscreen.
        environment.remove("QT_QPA_PLATFORM");
        ARun.setProcessEnvironment(environment);
        ARun.setProcessChannelMode(QProcess::ForwardedChannels);
        ARun.setChildProcessModifier([] { ::setpgid(0, 0); });
        ARun.start(QStringLiteral(TARVO_SOURCE_DIR "/run"), {});
    }

    // Starts the script in a fresh build tree and waits until the simulated module runs and the
    // program has its handlers for close requests in place; sets AProgram to the program's id.
    void startUntilReady(QProcess& ARun, qint64& AProgram)
    {
        const QString tree = prepareBuildTree();
        QVERIFY(!tree.isEmpty());
        startRun(ARun, tree);
        QVERIFY(ARun.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(ProcessesOf(bin + "/tarvo-modsim").size(), 1, 20000);
        simulators = ProcessesOf(bin + "/tarvo-modsim");
        QTRY_COMPARE_WITH_TIMEOUT(ProcessesOf(bin + "/Velmar_Tarvo_P").size(), 1, 20000);
        AProgram = ProcessesOf(bin + "/Velmar_Tarvo_P").first();
        QTRY_VERIFY_WITH_TIMEOUT(Catches(AProgram, SIGINT) && Catches(AProgram, SIGTERM), 20000);
    }

private slots:
    void cleanup()
    {
        for (qint64 pid :
             simulators + ProcessesOf(bin + "/Velmar_Tarvo_P") + ScreensUnder(QDir::currentPath()))
            ::kill(pid_t(pid), SIGKILL);
    }

    void closingTheWindowEndsTheSimulatedModule()
    {
        QProcess run;
        qint64 program = 0;
        startUntilReady(run, program);
        if (QTest::currentTestFailed())
            return;
        // The window's close: a termination request closes it as the user's own close does.
        ::kill(pid_t(program), SIGTERM);
        QVERIFY(run.waitForFinished(20000));
        QCOMPARE(run.exitCode(), 0);
        QVERIFY(ProcessesOf(bin + "/Velmar_Tarvo_P").isEmpty());
        QVERIFY2(ProcessesOf(bin + "/tarvo-modsim").isEmpty(), "the simulated module outlived the window");
        QVERIFY2(ScreensUnder(QDir::currentPath()).isEmpty(), "the virtual X server outlived the window");
    }

    // Ctrl+C interrupts the terminal's whole foreground process group: only the program may act on it,
    // so that it closes as its window would while its screen is still there.
    void ctrlCClosesTheProgramAsItsWindowWouldAndEndsTheRest()
    {
        QProcess run;
        qint64 program = 0;
        startUntilReady(run, program);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(ScreensUnder(QDir::currentPath()).size(), 1);
        QVERIFY(!QFile::exists(bin + "/Cfg.ini"));

        ::kill(-pid_t(run.processId()), SIGINT);
        QVERIFY(run.waitForFinished(20000));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 0);
        QVERIFY2(QFile::exists(bin + "/Cfg.ini"), "Cfg.ini was not written");
        QFile softCfg(bin + "/SoftCfg.ini");
        QVERIFY(softCfg.open(QIODevice::ReadOnly));
        QVERIFY2(softCfg.readAll().contains("[frmMain]"), "SoftCfg.ini was not written");
        QVERIFY(ProcessesOf(bin + "/Velmar_Tarvo_P").isEmpty());
        QVERIFY2(ProcessesOf(bin + "/tarvo-modsim").isEmpty(), "the simulated module outlived the program");
        QVERIFY2(ScreensUnder(QDir::currentPath()).isEmpty(), "the virtual X server outlived the program");
    }
};

QTEST_MAIN(TestRun)
#include "tst_run.moc"

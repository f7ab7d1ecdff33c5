// The project's start script as the README has a newcomer use it: "./run" starts the simulated
// module beside the window, and closing the window ends both.
#include <QDir>
#include <QProcess>
#include <QtTest>
#include <csignal>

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

} // namespace

class TestRun : public QObject
{
    Q_OBJECT

    QString bin;
    QList<qint64> simulators;

    // A build tree of its own holding the two programs, and a cmake that finds it built already,
    // so the script goes straight to starting them.
    QString prepareBuildTree()
    {
        const QString tree = QDir::currentPath() + "/build";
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

private slots:
    void cleanup()
    {
        for (qint64 pid : simulators)
            ::kill(pid_t(pid), SIGKILL);
    }

    void closingTheWindowEndsTheSimulatedModule()
    {
        const QString tree = prepareBuildTree();
        QVERIFY(!tree.isEmpty());
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("BUILD_DIR", tree);
        environment.insert("PATH", QDir::currentPath() + "/tools:" + environment.value("PATH"));
        // No display: the script starts the window on a virtual screen, as on a bare server.
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(QStringLiteral(TARVO_SOURCE_DIR "/run"), {});
        QVERIFY(run.waitForStarted());

        QTRY_COMPARE_WITH_TIMEOUT(ProcessesOf(bin + "/tarvo-modsim").size(), 1, 20000);
        simulators = ProcessesOf(bin + "/tarvo-modsim");
        QTRY_COMPARE_WITH_TIMEOUT(ProcessesOf(bin + "/Velmar_Tarvo_P").size(), 1, 20000);
        QTest::qWait(1500); // lets the window come up and enter its event loop
        // The window's close: a termination request closes it as the user's own close does.
        ::kill(pid_t(ProcessesOf(bin + "/Velmar_Tarvo_P").first()), SIGTERM);
        QVERIFY(run.waitForFinished(20000));
        QCOMPARE(run.exitCode(), 0);
        QVERIFY(ProcessesOf(bin + "/Velmar_Tarvo_P").isEmpty());
        QVERIFY2(ProcessesOf(bin + "/tarvo-modsim").isEmpty(), "the simulated module outlived the window");
    }
};

QTEST_MAIN(TestRun)
#include "tst_run.moc"

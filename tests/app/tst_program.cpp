// The program as a technician runs it: it starts from its own folder, and a termination request
// closes it the way the user's own close does, so its settings files are written.
#include <QProcess>
#include <QtTest>
#include <csignal>

class TestProgram : public QObject
{
    Q_OBJECT

    QString folder;

    // The program keeps Cfg.ini beside itself, so each run gets its own copy of it.
    QString installProgram()
    {
        const QString program = folder + "/Velmar_Tarvo_P";
        QFile::remove(program);
        if (!QFile::copy(QStringLiteral(TARVO_BIN_DIR "/Velmar_Tarvo_P"), program))
            qFatal("cannot copy the program");
        return program;
    }

    // Starts the program under the given system language and closes it with a signal once it runs.
    static void runUntilSignal(const QString& program, int signal, const QString& systemLanguage)
    {
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LC_ALL", systemLanguage);
        run.setProcessEnvironment(environment);
        run.setWorkingDirectory(QFileInfo(program).path());
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(program, {});
        QVERIFY(run.waitForStarted());
        QTest::qWait(1500); // let it come up and enter its event loop
        QCOMPARE(run.state(), QProcess::Running);
        ::kill(pid_t(run.processId()), signal);
        QVERIFY(run.waitForFinished(10000));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 0);
    }

    static QString readConfig(const QString& file, const QString& section, const QString& key)
    {
        // Python's own INI reader stands in for any outside reader of the file.
        QProcess python;
        python.start("python3", {"-c",
                                 "import configparser,sys\n"
                                 "c=configparser.RawConfigParser()\n"
                                 "c.read(sys.argv[1], encoding='utf-8')\n"
                                 "print(c.get(sys.argv[2], sys.argv[3]), end='')\n",
                                 file, section, key});
        if (!python.waitForFinished(10000) || python.exitCode() != 0)
            return QStringLiteral("<unreadable: %1>").arg(QString::fromUtf8(python.readAllStandardError()));
        return QString::fromUtf8(python.readAllStandardOutput());
    }

private slots:
    void init()
    {
        folder = QDir::currentPath() + "/" + QTest::currentDataTag();
        QDir().mkpath(folder);
    }

    void terminationRequestWritesTheSettings_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void terminationRequestWritesTheSettings()
    {
        QFETCH(int, signal);
        const QString program = installProgram();
        const QString cfg = folder + "/Cfg.ini";
        QFile file(cfg);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("; kept by hand\n[AT]\nWaitModuleRespond=0\nOwnKey=7\nShowStream=0\n");
        file.close();

        runUntilSignal(program, signal, "C");

        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        QVERIFY2(written.startsWith("; kept by hand\n[AT]\nWaitModuleRespond=0\nOwnKey=7\nShowStream=0\n"),
                 written.constData());
        QCOMPARE(readConfig(cfg, "Search", "Word"), QString("TARVO-SRCH"));
        // English is what a system without a language of its own gets, and it is remembered.
        QCOMPARE(readConfig(cfg, "System", "Locale"), QString("0"));
        QCOMPARE(readConfig(cfg, "AT", "ATMaxReSendNum"), QString("3"));
        QVERIFY(QFile::exists(folder + "/SoftCfg.ini"));
        QCOMPARE(readConfig(folder + "/SoftCfg.ini", "dxBarComboParity", "Text"), QString("None"));
    }

    void firstStartFollowsTheSystemLanguage_data()
    {
        QTest::addColumn<QString>("systemLanguage");
        QTest::addColumn<QString>("storedLocale");
        QTest::newRow("Chinese") << "zh_CN.UTF-8"
                                 << "2052";
        QTest::newRow("English") << "en_US.UTF-8"
                                 << "0";
    }
    void firstStartFollowsTheSystemLanguage()
    {
        QFETCH(QString, systemLanguage);
        const QString program = installProgram();
        QFile::remove(folder + "/Cfg.ini");
        QFile::remove(folder + "/Language.ini");
        runUntilSignal(program, SIGTERM, systemLanguage);

        QFile language(folder + "/Language.ini");
        QVERIFY(language.open(QIODevice::ReadOnly));
        QVERIFY(language.read(2) == QByteArray("\xFF\xFE", 2));
        QTEST(readConfig(folder + "/Cfg.ini", "System", "Locale"), "storedLocale");
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"

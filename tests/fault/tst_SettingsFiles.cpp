// The program started from its own folder with its settings files damaged the ways disks and users
// damage them: binary garbage, huge, unreadable, or in a folder it may not write. Every run comes
// up, ends normally on its close request, says plainly what it could not do, and leaves what the
// user stored where it was.
#include "ProcessSignals.h"
#include "uIniFile.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>
#include <csignal>
#include <unistd.h>

namespace {

enum TFault
{
    fGarbage,
    fHuge,
    fUnreadable,
    fReadOnlyFolder,
    fReadOnlyEmptyFolder
};

struct TRun
{
    bool Finished = false;
    QProcess::ExitStatus Status = QProcess::CrashExit;
    int ExitCode = -1;
    QString Errors;
};

QByteArray Garbage(int ASize)
{
    QRandomGenerator random(20240611);
    QByteArray bytes(ASize, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// A large file a user might keep beside the program: the settings, then a section of their own with
// many lines.
QByteArray Huge(const QByteArray& AHead, int ALines)
{
    QByteArray content = AHead + "\r\n[Mine]\r\n";
    content.reserve(content.size() + ALines * 24);
    for (int i = 0; i < ALines; ++i)
        content += "Key" + QByteArray::number(i) + "=value " + QByteArray::number(i) + "\r\n";
    return content;
}

void SetWritable(const QString& APath, bool AWritable)
{
    QFile::setPermissions(APath, AWritable ? QFile::Permissions(0x7700) : QFile::Permissions(0x5500));
}

} // namespace

class TestSettingsFiles : public QObject
{
    Q_OBJECT

    QString folder;

    QString path(const QString& AName) const { return folder + QLatin1Char('/') + AName; }

    void write(const QString& AName, const QByteArray& AContent)
    {
        QFile file(path(AName));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(AContent), AContent.size());
    }
    QByteArray read(const QString& AName) const
    {
        QFile file(path(AName));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The program keeps Cfg.ini and Language.ini beside itself, so each run gets a copy of its own.
    void installProgram()
    {
        QVERIFY(QFile::copy(QStringLiteral(TARVO_BIN_DIR "/Velmar_Tarvo_P"),
                            path(QStringLiteral("Velmar_Tarvo_P"))));
    }

    // Starts the program in its folder, waits until it would close on SIGTERM, and closes it so.
    // Run as root, it gives up the right to pass over file permissions, as a user's program has none.
    QString userConfigFolder() const { return folder + QStringLiteral("-config"); }

    TRun runProgram()
    {
        TRun run;
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), userConfigFolder());
        // The system's font configuration library leaks a small block at exit when the program runs
        // installed, with a configuration folder of the test's own; the program's own leaks are
        // checked by the window tests, which run in process.
        const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
        if (!sanitizer.isEmpty())
            environment.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer + QStringLiteral(":detect_leaks=0"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(folder);
        const QString program = path(QStringLiteral("Velmar_Tarvo_P"));
        if (::geteuid() == 0)
            process.start(QStringLiteral("setpriv"),
                          {QStringLiteral("--bounding-set"), QStringLiteral("-dac_override,-dac_read_search"),
                           program});
        else
            process.start(program, {});
        if (!process.waitForStarted(10000))
            return run;
        QElapsedTimer clock;
        clock.start();
        while (!Catches(process.processId(), SIGTERM) && process.state() == QProcess::Running &&
               clock.elapsed() < 30000)
            QTest::qWait(50);
        QTest::qWait(300);
        const qint64 pid = process.processId();
        if (pid > 0)
            ::kill(pid_t(pid), SIGTERM);
        run.Finished = process.waitForFinished(30000);
        if (!run.Finished)
            process.kill();
        process.waitForFinished(5000);
        run.Status = process.exitStatus();
        run.ExitCode = process.exitCode();
        run.Errors = QString::fromLocal8Bit(process.readAllStandardError());
        return run;
    }

private slots:
    void init()
    {
        folder = QDir::currentPath() + QLatin1Char('/') + QTest::currentDataTag();
        if (QFileInfo::exists(folder))
            SetWritable(folder, true);
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        installProgram();
    }
    void cleanup()
    {
        SetWritable(folder, true);
        for (const char* name : {"Cfg.ini", "SoftCfg.ini", "Language.ini"})
            QFile::setPermissions(path(QLatin1String(name)), QFile::ReadOwner | QFile::WriteOwner);
    }

    void damagedFileEndsInItsReaction_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("warning");

        QTest::newRow("Cfg.ini binary garbage") << "Cfg.ini" << int(fGarbage) << "";
        QTest::newRow("Cfg.ini huge") << "Cfg.ini" << int(fHuge) << "";
        QTest::newRow("Cfg.ini unreadable") << "Cfg.ini" << int(fUnreadable) << "Settings not saved";
        QTest::newRow("SoftCfg.ini binary garbage") << "SoftCfg.ini" << int(fGarbage) << "";
        QTest::newRow("SoftCfg.ini huge") << "SoftCfg.ini" << int(fHuge) << "";
        QTest::newRow("SoftCfg.ini unreadable") << "SoftCfg.ini" << int(fUnreadable) << "could not be saved";
        QTest::newRow("Language.ini binary garbage") << "Language.ini" << int(fGarbage) << "";
        QTest::newRow("Language.ini huge") << "Language.ini" << int(fHuge) << "was not written";
        QTest::newRow("Language.ini unreadable") << "Language.ini" << int(fUnreadable) << "was not written";
        // A program folder the user cannot write is an installed program's: the settings go to the
        // user's configuration folder, and the program folder stays as it was.
        QTest::newRow("read-only folder with the files") << "" << int(fReadOnlyFolder) << "";
        QTest::newRow("read-only folder without files") << "" << int(fReadOnlyEmptyFolder) << "";
    }
    void damagedFileEndsInItsReaction()
    {
        QFETCH(QString, name);
        QFETCH(int, fault);
        QFETCH(QString, warning);

        // What the user stored: a search word of their own and a serial setting.
        const QByteArray cfg = "[Search]\r\nWord=my-word\r\nPort=48899\r\n";
        const QByteArray softCfg = "[dxBarComboParity]\r\nText=Even\r\n";
        QByteArray content;
        switch (fault) {
        case fGarbage:
            content = Garbage(64 * 1024);
            break;
        case fHuge:
            // Language.ini beyond the size the program reads; the others large but readable.
            content = Huge(name == "Cfg.ini" ? cfg : softCfg, name == "Language.ini" ? 800000 : 400000);
            break;
        case fUnreadable:
            content = name == "Cfg.ini" ? cfg : softCfg;
            break;
        default:
            break;
        }
        if (!name.isEmpty())
            write(name, content);
        if (fault == fUnreadable)
            QFile::setPermissions(path(name), QFileDevice::Permissions());
        if (fault == fReadOnlyFolder) {
            write("Cfg.ini", cfg);
            write("SoftCfg.ini", softCfg);
        }
        const QMap<QString, QByteArray> before = {{"Cfg.ini", read("Cfg.ini")},
                                                  {"SoftCfg.ini", read("SoftCfg.ini")},
                                                  {"Language.ini", read("Language.ini")}};
        if (fault == fReadOnlyFolder || fault == fReadOnlyEmptyFolder)
            SetWritable(folder, false);

        const TRun run = runProgram();
        SetWritable(folder, true);
        if (fault == fUnreadable)
            QFile::setPermissions(path(name), QFile::ReadOwner | QFile::WriteOwner);

        QVERIFY2(run.Finished, "the program did not end on its close request");
        QCOMPARE(run.Status, QProcess::NormalExit);
        QVERIFY2(run.ExitCode == 0, qPrintable(run.Errors));
        if (!warning.isEmpty())
            QVERIFY2(run.Errors.contains(warning), qPrintable(run.Errors));

        switch (fault) {
        case fGarbage:
            // Nothing of the file is dropped: the program's own keys are added to it.
            if (name != "Language.ini")
                QVERIFY(read(name).startsWith(content));
            break;
        case fHuge:
            if (name == "Language.ini")
                QCOMPARE(read(name), content);
            else
                QCOMPARE(read(name).count("\r\nKey"), content.count("\r\nKey"));
            break;
        case fUnreadable:
            QCOMPARE(read(name), content);
            break;
        default:
            for (auto file = before.begin(); file != before.end(); ++file)
                QVERIFY2(read(file.key()) == file.value(), qPrintable(file.key()));
            break;
        }
        if (fault == fReadOnlyFolder || fault == fReadOnlyEmptyFolder)
            for (const char* name : {"Cfg.ini", "SoftCfg.ini", "Language.ini"})
                QVERIFY2(QFile::exists(userConfigFolder() + "/velmar-tarvo-p/" + name), name);
        // Whatever else happened, the values the user stored are still there to read.
        const bool cfgStored = (name == "Cfg.ini" && fault != fGarbage) || fault == fReadOnlyFolder;
        const bool softCfgStored = (name == "SoftCfg.ini" && fault != fGarbage) || fault == fReadOnlyFolder;
        if (cfgStored)
            QCOMPARE(TIniFile(path("Cfg.ini")).ReadString("Search", "Word", QString()), QString("my-word"));
        if (softCfgStored)
            QCOMPARE(TIniFile(path("SoftCfg.ini")).ReadString("dxBarComboParity", "Text", QString()),
                     QString("Even"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsFiles)
#include "tst_SettingsFiles.moc"

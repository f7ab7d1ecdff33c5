// The real tarvo-modsim program on a pseudo-terminal, reached the way the tool reaches a module: by
// opening the serial port it names.
#include "SimulatorProcess.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QtTest>
#include <memory>

// Each test runs its own simulator process and talks to it over a real serial port object, so
// timing, process exit and files are covered as well as the reply bytes.
class TestModsimSerial : public QObject
{
    Q_OBJECT

    QString folder;
    std::unique_ptr<SimulatorProcess> simulator;
    // Declared after the simulator, so it is destroyed first, the same order that cleanup() uses.
    std::unique_ptr<QSerialPort> port;

    // Starts the simulator and answers the path it printed on its first line.
    QString startSimulator(const QStringList& AArguments)
    {
        simulator = std::make_unique<SimulatorProcess>();
        if (!simulator->Start(SimulatorProcess::BuiltProgram(QStringLiteral("tarvo-modsim")), AArguments))
            return {};
        const QByteArray line = simulator->ReadLine();
        // Strips the four characters "PTY " and keeps the path. An empty string tells the caller
        // that the start failed or the first line was something else.
        return line.startsWith("PTY ") ? QString::fromLocal8Bit(line.mid(4)) : QString();
    }

    bool openPort(const QString& AsPath)
    {
        port = std::make_unique<QSerialPort>(AsPath);
        port->setBaudRate(115200);
        return port->open(QIODevice::ReadWrite);
    }

    // Everything received until it ends with AEnd, or until the time is up.
    QByteArray exchange(const QByteArray& ASent, const QByteArray& AEnd, int AiTimeoutMs = 3000)
    {
        // With nothing to send it just listens, which is how a test collects the rest of a reply
        // already under way.
        if (!ASent.isEmpty()) {
            port->write(ASent);
            port->waitForBytesWritten(1000);
        }
        QByteArray received;
        QElapsedTimer clock;
        clock.start();
        // Returns as soon as the end marker is in. A test that expects silence always waits out
        // the full time, so those pass 500 ms instead of the default 3000. The short 50 ms waits
        // keep the deadline from being overrun by much.
        while (!received.endsWith(AEnd) && clock.elapsed() < AiTimeoutMs) {
            // The second condition picks up bytes that were buffered earlier, for example while
            // the write was being flushed, for which no new signal would come.
            if (port->waitForReadyRead(50) || port->bytesAvailable() > 0)
                received += port->readAll();
        }
        return received;
    }

    void enterConfig()
    {
        QCOMPARE(exchange("+++", "a"), QByteArray("a"));
        QCOMPARE(exchange("a", "+OK"), QByteArray("+OK"));
    }

    // A file that can't be opened gives an empty list, so a search in it is simply false and a
    // retrying check can go on.
    static QStringList stateLines(const QString& AsPath)
    {
        QFile file(AsPath);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private slots:
    void init()
    {
        // A folder per test function, emptied first, so a state file or link from an earlier run
        // can't influence this one.
        folder = QDir::currentPath() + "/" + QTest::currentTestFunction();
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }

    void cleanup()
    {
        // Closes the port while the simulator still holds the other end.
        port.reset();
        simulator.reset();
    }

    void handshakeQuerySetAndRestartReachTheStateFile()
    {
        const QString link = folder + "/modem";
        const QString statePath = folder + "/module.state";
        const QString slave = startSimulator({"--link", link, "--state", statePath});
        QVERIFY2(!slave.isEmpty(), "no PTY line");
        QCOMPARE(QFileInfo(link).symLinkTarget(), slave);
        QVERIFY(stateLines(statePath).contains("CH=20"));
        QVERIFY(openPort(link));

        // Transparent mode gives no answer, so this waits out its 500 ms.
        QCOMPARE(exchange("AT+WMODE\r\n", "OK\r\n", 500), QByteArray());
        enterConfig();
        QCOMPARE(exchange("AT+WMODE\r\n", "OK\r\n"), QByteArray("\r\n+WMODE:TRANS\r\n\r\nOK\r\n"));
        QCOMPARE(exchange("AT+CH=42\r\n", "OK\r\n"), QByteArray("\r\nOK\r\n"));
        QCOMPARE(exchange("AT+PWR=25\r\n", "\r\n"), QByteArray("\r\nERR:-4\r\n"));
        QVERIFY2(stateLines(statePath).contains("CH=20"), "a set waits for the restart");
        QCOMPARE(exchange("AT+Z\r\n", "OK\r\n"), QByteArray("\r\nOK\r\n"));
        // The OK may reach the port before the new state is on disk, hence the retrying check.
        QTRY_VERIFY(stateLines(statePath).contains("CH=42"));
        QCOMPARE(exchange("AT+CH\r\n", "OK\r\n", 500), QByteArray());

        // On Linux this sends SIGTERM. A normal exit with code 0 shows that the program handles
        // the signal and cleans up, rather than being killed by it.
        simulator->Process().terminate();
        QVERIFY(simulator->Process().waitForFinished(5000));
        QCOMPARE(simulator->Process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(simulator->Process().exitCode(), 0);
        // exists() follows the link and is false for a dangling one, so isSymLink() is needed to
        // prove that the link itself is gone.
        QVERIFY2(!QFileInfo::exists(link) && !QFileInfo(link).isSymLink(), "the link is removed on exit");
    }

    void stateFileIsReadAtStart()
    {
        const QString statePath = folder + "/module.state";
        QFile file(statePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Names just two of the values. The file is closed before the simulator starts, so its
        // content has been written out by then.
        file.write("WMODE=FP\nSPD=9\n");
        file.close();
        const QString slave = startSimulator({"--state", statePath});
        QVERIFY(openPort(slave));
        enterConfig();
        QCOMPARE(exchange("AT+WMODE\r\n", "OK\r\n"), QByteArray("\r\n+WMODE:FP\r\n\r\nOK\r\n"));
        QCOMPARE(exchange("AT+SPD\r\n", "OK\r\n"), QByteArray("\r\n+SPD:9\r\n\r\nOK\r\n"));
    }

    void portCanBeClosedAndOpenedAgain()
    {
        const QString slave = startSimulator({});
        QVERIFY(openPort(slave));
        enterConfig();
        port.reset();
        QVERIFY(openPort(slave));
        // No handshake this time: the module stayed in config mode while the port was closed.
        QCOMPARE(exchange("AT+CH\r\n", "OK\r\n"), QByteArray("\r\n+CH:20\r\n\r\nOK\r\n"));
    }

    void repliesTakeTheTimeOfTheirBaudRate()
    {
        // 37 bytes at 1200 baud take about 308 ms on a real line.
        const QString slave = startSimulator({"--baud", "1200"});
        QVERIFY(openPort(slave));
        enterConfig();
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(exchange("AT+UART\r\n", "OK\r\n"),
                 QByteArray("\r\n+UART:115200,8,1,NONE,NFC\r\n\r\nOK\r\n"));
        // At ten bits a byte, 1200 baud carries about 33 bytes in 280 ms. A reply sent without
        // pacing would arrive far sooner and fail here.
        QVERIFY2(clock.elapsed() >= 280, qPrintable(QString::number(clock.elapsed())));
    }

    void splitReplyArrivesInTwoParts()
    {
        const QString slave = startSimulator({"--split-ms", "300"});
        QVERIFY(openPort(slave));
        QCOMPARE(exchange("+++", "a"), QByteArray("a"));
        QCOMPARE(exchange("a", "+OK"), QByteArray("+OK"));
        // Written directly because exchange() would gather both halves into one result.
        port->write("AT+SPD\r\n");
        QVERIFY(port->waitForReadyRead(2000));
        // Long enough for the first half to arrive whole, and well short of the 300 ms after which
        // the second one follows.
        QTest::qWait(100);
        QCOMPARE(port->readAll(), QByteArray("\r\n+SPD:5"));
        QCOMPARE(exchange({}, "OK\r\n"), QByteArray("\r\n\r\nOK\r\n"));
    }

    void stdinLifelineEndsTheSimulator()
    {
        const QString link = folder + "/modem";
        QVERIFY(!startSimulator({"--stdin-lifeline", "--link", link}).isEmpty());
        // Closing the channel gives the simulator end of file on its standard input, which must
        // end it without any signal.
        simulator->Process().closeWriteChannel();
        QVERIFY(simulator->Process().waitForFinished(5000));
        QCOMPARE(simulator->Process().exitCode(), 0);
        QVERIFY(!QFileInfo(link).isSymLink());
    }

    void unpluggingEndsTheLineAndTheSimulator()
    {
        const QString link = folder + "/modem";
        // The 500 ms run in the simulator, so the port has to be opened before they are over.
        const QString slave = startSimulator({"--unplug-after-ms", "500", "--link", link});
        QVERIFY(openPort(slave));
        QSignalSpy errors(port.get(), &QSerialPort::errorOccurred);
        QVERIFY(simulator->Process().waitForFinished(5000));
        QCOMPARE(simulator->Process().exitCode(), 0);
        QVERIFY(!QFileInfo(link).isSymLink());
        // Uses the port after its other end has gone, so that the loss shows up. Either a resource
        // error or a closed port is accepted as proof.
        port->write("+++");
        QTRY_VERIFY(errors.contains(QVariantList{QVariant::fromValue(QSerialPort::ResourceError)}) ||
                    !port->isOpen());
    }
};

// Creates a QCoreApplication without a GUI, which gives the retrying checks and waits an event
// loop.
QTEST_GUILESS_MAIN(TestModsimSerial)
#include "tst_ModsimSerial.moc"

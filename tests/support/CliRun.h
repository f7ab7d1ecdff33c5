#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

// One run of the tarvo program: its exit code and what it printed.
struct CliRun
{
    int code = -1;
    QString out;
    QString err;

    QStringList OutLines() const { return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

namespace CliRunDetail {

// What a tarvo run that ended (or was killed at its time limit) printed, and its exit code.
inline CliRun Collect(QProcess& AProcess, bool AbEnded, int ATimeoutMs)
{
    CliRun run;
    if (!AbEnded) {
        AProcess.kill();
        AProcess.waitForFinished();
        run.err = QStringLiteral("tarvo did not end within %1 ms").arg(ATimeoutMs);
        return run;
    }
    run.code = AProcess.exitStatus() == QProcess::NormalExit ? AProcess.exitCode() : -1;
    run.out = QString::fromUtf8(AProcess.readAllStandardOutput());
    run.err = QString::fromUtf8(AProcess.readAllStandardError());
    return run;
}

} // namespace CliRunDetail

// Runs tarvo with the arguments in the current folder and waits for it to end.
inline CliRun RunTarvo(const QStringList& AArgs, int ATimeoutMs = 60000)
{
    QProcess process;
    process.start(QStringLiteral(TARVO_BIN_DIR "/tarvo"), AArgs);
    return CliRunDetail::Collect(process, process.waitForFinished(ATimeoutMs), ATimeoutMs);
}

// The same while this thread's event loop goes on, so that peers the test plays itself answer.
inline CliRun RunTarvoLooping(const QStringList& AArgs, int ATimeoutMs = 60000)
{
    QProcess process;
    process.start(QStringLiteral(TARVO_BIN_DIR "/tarvo"), AArgs);
    const bool ended = QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, ATimeoutMs);
    return CliRunDetail::Collect(process, ended, ATimeoutMs);
}

// For a failed comparison: what the run printed.
inline QByteArray Printed(const CliRun& ARun)
{
    return ("exit " + QString::number(ARun.code) + "\nstdout:\n" + ARun.out + "\nstderr:\n" + ARun.err)
        .toUtf8();
}

#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// One run of the tarvo program: its exit code and what it printed.
struct CliRun
{
    int code = -1;
    QString out;
    QString err;

    QStringList OutLines() const { return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

// Runs tarvo with the arguments in the current folder and waits for it to end.
inline CliRun RunTarvo(const QStringList& AArgs, int ATimeoutMs = 60000)
{
    QProcess process;
    process.start(QStringLiteral(TARVO_BIN_DIR "/tarvo"), AArgs);
    CliRun run;
    if (!process.waitForFinished(ATimeoutMs)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("tarvo did not end within %1 ms").arg(ATimeoutMs);
        return run;
    }
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// For a failed comparison: what the run printed.
inline QByteArray Printed(const CliRun& ARun)
{
    return ("exit " + QString::number(ARun.code) + "\nstdout:\n" + ARun.out + "\nstderr:\n" + ARun.err)
        .toUtf8();
}

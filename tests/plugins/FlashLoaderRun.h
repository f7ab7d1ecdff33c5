#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// One run of this build's flash loader: its exit code (-1 when it did not end in time) and its lines.
struct LoaderRun
{
    int exitCode = -1;
    QStringList lines;
    QString Last() const { return lines.isEmpty() ? QString() : lines.last(); }
};

// Runs the flash loader with AArguments and waits a minute at most for it to end.
inline LoaderRun RunFlashLoader(const QStringList& AArguments)
{
    QProcess loader;
    loader.setProcessChannelMode(QProcess::MergedChannels);
    loader.start(QStringLiteral(TARVO_BIN_DIR "/LoraRenova/STMFlashLoader"), AArguments);
    LoaderRun run;
    if (!loader.waitForFinished(60000))
        return run;
    run.exitCode = loader.exitCode();
    run.lines = QString::fromLocal8Bit(loader.readAll()).split('\n', Qt::SkipEmptyParts);
    return run;
}

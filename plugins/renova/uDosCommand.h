#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QProcess;
class QTimer;

// Runs one console program and turns its output into line events. The program gets its arguments
// as a list and is never started through a shell, so no argument is split or interpreted. Output
// and error output are read together. Events are raised on the thread that owns the runner.
class TDosCommand : public QObject
{
    Q_OBJECT
public:
    // Why a run ended.
    enum TeRunEnd
    {
        reFinished, // the program ended by itself
        reStopped,  // Stop was called
        reTimedOut  // a time limit was exceeded
    };

    explicit TDosCommand(QObject* AParent = nullptr);
    // Ends a running program without raising events.
    ~TDosCommand() override;

    void SetCommand(const QString& AsProgram, const QStringList& AArguments);
    void SetCurrentDir(const QString& AsDir) { FsCurrentDir = AsDir; }
    // Lines written to the input are also raised as output lines.
    void SetInputToOutput(bool AbOn) { FbInputToOutput = AbOn; }
    // Limits in seconds; 0 means none.
    void SetMaxTimeAfterBeginning(int AiSeconds) { FiMaxTimeAfterBeginning = AiSeconds; }
    void SetMaxTimeAfterLastOutput(int AiSeconds) { FiMaxTimeAfterLastOutput = AiSeconds; }
    int MaxTimeAfterBeginning() const { return FiMaxTimeAfterBeginning; }
    int MaxTimeAfterLastOutput() const { return FiMaxTimeAfterLastOutput; }

    // Starts the program (ending a running one first); false with ErrorString when it did not start.
    bool Execute();
    // Ends the program and returns once it has ended.
    void Stop();
    bool IsRunning() const;
    // Writes AsLine and a line end to the program's input.
    void SendLine(const QString& AsLine);
    QString ErrorString() const { return FsError; }

    // A complete output line (without its line end), or the text of an unfinished line so far.
    std::function<void(const QString& AsLine, bool AbComplete)> OnNewLine;
    std::function<void(TeRunEnd AeEnd, int AiExitCode)> OnTerminated;
    // A limit was exceeded; the program is ended right after. Seconds since the start and since
    // the last output.
    std::function<void(int AiSinceBeginning, int AiSinceLastOutput)> OnTerminateProcess;

private:
    void ReadOutput();
    void CheckLimits();
    void ProcessFinished(int AiExitCode);

    QProcess* FProcess;
    QTimer* FLimitTimer;
    QString FsProgram;
    QStringList FArguments;
    QString FsCurrentDir;
    bool FbInputToOutput = false;
    int FiMaxTimeAfterBeginning = 0;
    int FiMaxTimeAfterLastOutput = 0;
    QElapsedTimer FSinceBeginning;
    QElapsedTimer FSinceLastOutput;
    QByteArray FPending;
    TeRunEnd FeEnd = reFinished;
    QString FsError;
};

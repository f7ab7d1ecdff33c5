#pragma once

#include <QString>
#include <csignal>
#include <exception>

// What the exit code of a command tells a script.
enum TExitCode
{
    ecOk = 0,
    ecFailed = 1,   // the module refused a value, a value did not stick, an upgrade or a batch unit failed
    ecUsage = 2,    // a bad command line, profile or value; nothing was sent
    ecNoLink = 3,   // no such serial port, the port is busy, no module answered the search, a socket is taken
    ecNoAnswer = 4, // the module stopped answering
    ecInterrupted = 130, // stopped by Ctrl+C (SIGINT), as shells report it
    ecTerminated = 143,  // stopped by a termination request (SIGTERM)
};

// The exit code of a command stopped by a quit request with this signal.
inline TExitCode ExitCodeOfSignal(int ASignal)
{
    return ASignal == SIGTERM ? ecTerminated : ecInterrupted;
}

// A problem that ends a command: the message for standard error and the exit code.
class ECliError : public std::exception
{
public:
    ECliError(TExitCode ACode, QString AsMessage)
        : FCode(ACode)
        , FsMessage(std::move(AsMessage))
        , FUtf8(FsMessage.toUtf8())
    {}

    TExitCode Code() const { return FCode; }
    const QString& Message() const { return FsMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    TExitCode FCode;
    QString FsMessage;
    QByteArray FUtf8;
};

#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What stm32flash (0.7) reported, read from its output lines. Its exit code alone does not tell:
// it ends with 0 when the target refuses the Go command.

// The chip that answered a connection.
struct TrConnectedChip
{
    quint16 productId;
    QString description; // stm32flash's name for the product ID; empty when it knows none
};

// The chip stm32flash connected to, or nothing when it got no device ID.
std::optional<TrConnectedChip> ConnectedChip(const QStringList& ALines);

// The loader line for a connection that gave no device ID: the port could not be used, the target
// did not answer, stm32flash does not know the chip, or the dialogue broke off.
QString ConnectionFailureLine(const QStringList& ALines, const QString& AsPort);

struct TrDownloadVerdict
{
    bool success;
    QString line;
};

// The loader's verdict on a download: written (and verified when AbVerify), then run from ARunFrom
// when set; or the step that failed. AFlashStart is where a refused start is advised to run from.
TrDownloadVerdict DownloadVerdict(const QStringList& ALines, int AiExitCode, bool AbVerify,
                                  std::optional<quint32> ARunFrom, quint32 AFlashStart);

// The lines of a piece of stm32flash output: progress is rewritten in place with carriage returns,
// so both line ends end a line; blanks are trimmed and empty lines dropped.
QStringList OutputLines(const QString& AsText);

#include "uConsole.h"

#include "uTerminalText.h"

#include <QMutex>
#include <cstdio>

namespace {

void Write(std::FILE* AStream, const QString& AsText)
{
    static QMutex lock;
    const QByteArray bytes = AsText.toUtf8();
    QMutexLocker locker(&lock);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), AStream);
    std::fflush(AStream);
}

void PrintLine(std::FILE* AStream, const QString& AsLine)
{
    Write(AStream, AsLine + QLatin1Char('\n'));
}

} // namespace

void ShowErrStatus(const QString& AsLine)
{
    // Back to the line's start and the rest of it erased (ECMA-48 "EL").
    Write(stderr, QStringLiteral("\r\x1b[K") + AsLine);
}

void PrintOut(const QString& AsLine)
{
    PrintLine(stdout, AsLine);
}

void PrintErr(const QString& AsLine)
{
    PrintLine(stderr, AsLine);
}

TConsoleLogSink::TConsoleLogSink(bool AbEcho, QObject* AParent)
    : TLogSink(AParent)
    , FbEcho(AbEcho)
{}

void TConsoleLogSink::Write(const TLogEntry& entry)
{
    if (!FbEcho)
        return;
    // Messages carry text from modules and peers (replies, requested file names); a message of
    // several lines shows its line breaks escaped too.
    const QString message = TerminalSafe(entry.message.text.trimmed());
    PrintErr(entry.hasHead ? TerminalSafe(entry.head.text) + QLatin1Char(' ') + message : message);
}

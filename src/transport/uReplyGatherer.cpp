#include "uReplyGatherer.h"

#include <QRegularExpression>

namespace {

bool IsLineEnd(QChar AChar)
{
    return AChar == u'\r' || AChar == u'\n';
}

} // namespace

bool TReplyGatherer::IsFinalLine(const QString& AsLine, bool AbTerminated)
{
    const QString line = AsLine.trimmed();
    if (line.endsWith(QLatin1String("OK"), Qt::CaseInsensitive))
        return true;
    if (!line.startsWith(QLatin1String("ERR")))
        return false;
    // An error line still on its way ("ERR:-") waits for its code or its line end.
    static const QRegularExpression wholeError(QStringLiteral("^ERR:-?\\d+$"));
    return AbTerminated || wholeError.match(line).hasMatch();
}

QStringList TReplyGatherer::Add(const QString& AsPiece)
{
    FsPending += AsPiece;
    QStringList replies;
    qsizetype replyStart = 0;
    qsizetype lineStart = 0;
    const qsizetype size = FsPending.size();
    while (lineStart < size) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < size && !IsLineEnd(FsPending[lineEnd]))
            ++lineEnd;
        const bool terminated = lineEnd < size;
        // The line end of a final line belongs to its reply: CR, LF or CR LF.
        qsizetype next = lineEnd;
        if (next < size && FsPending[next] == u'\r')
            ++next;
        if (next < size && FsPending[next] == u'\n')
            ++next;
        if (IsFinalLine(FsPending.mid(lineStart, lineEnd - lineStart), terminated)) {
            replies << FsPending.mid(replyStart, next - replyStart);
            replyStart = next;
        }
        lineStart = next;
    }
    FsPending.remove(0, replyStart);
    if (FsPending.size() > MaxPendingChars)
        FsPending.clear();
    return replies;
}

QString TReplyGatherer::TakePending()
{
    QString pending;
    pending.swap(FsPending);
    return pending;
}

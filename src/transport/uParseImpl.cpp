#include "uParseImpl.h"

#include "uDelimitedText.h"
#include "uPublic.h"

#include <QRegularExpression>

namespace {

QString WithoutLineEnds(const QString& AsText)
{
    return RemoveAllOf(AsText, {QStringLiteral("\r"), QStringLiteral("\n")});
}

// Late answers of an earlier order (one that was sent again, or free text) never count for an order
// of another word, and an answer that names a word never counts for a set, which is answered by a
// bare OK or ERR.
bool IsAnotherOrdersAnswer(const QString& AsReply, const TOrder& AOrder)
{
    const QString named = WordNamedByReply(AsReply);
    if (named.isEmpty())
        return false;
    const QString word = CmdWordOf(AOrder);
    return AOrder.OrderClass() == ocSaveOrder ||
           (!word.isEmpty() && named.compare(word, Qt::CaseInsensitive) != 0);
}

} // namespace

QString WordNamedByReply(const QString& AsReply)
{
    // The first line that is no echo of a command ("AT...") tells.
    static const QRegularExpression lineEnds(QStringLiteral("[\r\n]+"));
    for (const QString& piece : AsReply.split(lineEnds, Qt::SkipEmptyParts)) {
        const QString line = piece.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("AT"), Qt::CaseInsensitive))
            continue;
        const qsizetype colon = line.indexOf(u':');
        if (!line.startsWith(u'+') || colon < 0)
            return {};
        return line.mid(1, colon - 1);
    }
    return {};
}

TMultiOrderParse::TMultiOrderParse(const QString& AsSearchWord, bool AbWaitModuleRespond)
    : FsSearchWord(AsSearchWord)
    , FbWaitModuleRespond(AbWaitModuleRespond)
{}

TDevice* TMultiOrderParse::AddNewDev(TDevices& ADevs, const QString& AsText, const TrSocketBinding& ABinding)
{
    // IP, MAC, name, version; a name with spaces must come in double quotes.
    const QStringList fields = SplitDelimitedText(AsText, u',', false, QChar(u'"'));
    if (fields.size() != 4)
        return nullptr;
    return ADevs.AddEx(fields[0], fields[1], fields[2], fields[3], ABinding);
}

std::vector<TOrder*> TMultiOrderParse::GetArrOrder(TDevice& ADev, const QString& AsText)
{
    return FbWaitModuleRespond ? MatchQueueHead(ADev, AsText) : MatchEchoedLines(ADev.Orders(), AsText);
}

std::vector<TOrder*> TMultiOrderParse::MatchQueueHead(TDevice& ADev, const QString& AsText)
{
    // One order at a time is on its way to a device, so a reply belongs to the head of its queue
    // unless it names another command word.
    const TOrderQueue& queue = ADev.Queue();
    if (queue.empty() || queue.front()->OrderStatus() != osWaitResult)
        return {};
    TOrder* head = queue.front();
    const QString reply = RemoveAll(WithoutLineEnds(AsText), WithoutLineEnds(head->sToSendText()));
    // Echoes and line ends alone are no reply; the answer is still to come.
    if (reply.isEmpty() || IsAnotherOrdersAnswer(AsText, *head))
        return {};
    head->SetsNewRcv(reply);
    return {head};
}

std::vector<TOrder*> TMultiOrderParse::MatchEchoedLines(TOrders& AOrders, const QString& AsText)
{
    std::vector<TOrder*> result;
    for (const QString& line : AsText.split(QStringLiteral("\r\n"))) {
        if (line.isEmpty())
            continue;
        const QString prior = WithoutLineEnds(AOrders.sPriorRcv());
        for (int i = 0; i < AOrders.Count(); ++i) {
            TOrder* order = AOrders.Items(i);
            if (WithoutLineEnds(order->sToSendText()) == prior) {
                order->SetsNewRcv(line);
                result.push_back(order);
                break;
            }
        }
        AOrders.SetsPriorRcv(line);
    }
    return result;
}

TOrderStatus TMultiOrderParse::GetQueryOrder(TQueryOrder& AOrder, TOdrParams& AParams, const QString& AsText)
{
    QString value = AsText;
    const QString prefix = u'+' + AOrder.sCmdWord() + u':';
    TOrderStatus status = osFailure;
    if (StartsWithCut(value, prefix, true, true) && EndsWithCut(value, QStringLiteral("OK"), true, true)) {
        AParams.SetsParamsQueried(WithoutLineEnds(value));
        status = osSuccess;
    }
    AOrder.SetOrderStatus(status);
    return status;
}

TOrderStatus TMultiOrderParse::GetSaveOrder(TOrder& AOrder, const QString& AsText)
{
    return JudgeOkReply(AOrder, AsText);
}

TOrderStatus TMultiOrderParse::GetManagerOrder(TOrder& AOrder, const QString& AsText)
{
    return JudgeOkReply(AOrder, AsText);
}

TOrderStatus TMultiOrderParse::JudgeOkReply(TOrder& AOrder, const QString& AsText)
{
    QString reply = AsText;
    const TOrderStatus status =
        StartsWithCut(reply, QStringLiteral("OK"), false, true) ? osSuccess : osFailure;
    AOrder.SetOrderStatus(status);
    return status;
}

// Received AT text against a device whose queue waits for a query, a set or a management order: the
// parser must pick only the queue's head, never keep a line end or the echo in the reply it stores,
// and judge every text without failing. The first piece names the query's command word; each later
// piece is one received chunk, read as the serial path reads bytes. The first byte chooses the reply
// mode and which orders wait.
#include "FuzzInput.h"
#include "uParseImpl.h"
#include "uPublic.h"

namespace {

void Judge(TMultiOrderParse& AParser, TOrder& AOrder, const QString& AsReply)
{
    switch (AOrder.OrderClass()) {
    case ocQueryOrder: {
        auto& query = static_cast<TQueryOrder&>(AOrder);
        const QString before = query.Params().sParamsQueried();
        const TOrderStatus status = AParser.GetQueryOrder(query, query.Params(), AsReply);
        FUZZ_CHECK(status == osSuccess || status == osFailure);
        FUZZ_CHECK(status == osSuccess || query.Params().sParamsQueried() == before);
        FUZZ_CHECK(!query.Params().sParamsQueried().contains(u'\r'));
        FUZZ_CHECK(!query.Params().sParamsQueried().contains(u'\n'));
        break;
    }
    case ocSaveOrder:
        AParser.GetSaveOrder(AOrder, AsReply);
        break;
    default:
        AParser.GetManagerOrder(AOrder, AsReply);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize)
{
    if (ASize < 1)
        return 0;
    const quint8 mode = AData[0];
    const QList<QByteArray> pieces = FuzzPieces(FuzzBytes(AData + 1, ASize - 1));
    const QString word = BufToStr(pieces[0].constData(), qMin<qsizetype>(pieces[0].size(), 16));

    TMultiOrderParse parser(QStringLiteral("TARVO-SRCH"), (mode & 1) == 0);
    TDevice dev;
    TOrder* orders[] = {dev.Orders().AddQuery(word), dev.Orders().AddSave(word, QStringLiteral("10")),
                        dev.Orders().AddManager(QStringLiteral("Z"))};
    for (int i = 0; i < 3; ++i) {
        if (mode & (2 << i)) {
            orders[i]->SetOrderStatus(mode & 0x10 ? osUnExecuted : osWaitResult);
            dev.Queue().push_back(orders[i]);
        }
    }
    dev.Orders().SetsPriorRcv(word);

    for (qsizetype p = 1; p < pieces.size(); ++p) {
        const QString text = BufToStr(pieces[p].constData(), pieces[p].size());
        TOrder* head = dev.Queue().empty() ? nullptr : dev.Queue().front();
        for (TOrder* order : parser.GetArrOrder(dev, text)) {
            FUZZ_CHECK(order == orders[0] || order == orders[1] || order == orders[2]);
            const QString reply = order->sNewRcv();
            if (mode & 1)
                continue; // line mode: the line is kept as received
            FUZZ_CHECK(order == head);
            FUZZ_CHECK(!reply.isEmpty() && !reply.contains(u'\r') && !reply.contains(u'\n'));
            Judge(parser, *order, reply);
            // As the transport base does: the judged head leaves the queue.
            dev.Queue().pop_front();
            if (!dev.Queue().empty())
                dev.Queue().front()->SetOrderStatus(osWaitResult);
        }
    }
    return 0;
}

#include "uModuleSession.h"

#include "uConfigHandshake.h"
#include "uDeviceEvents.h"
#include "uParamRules.h"
#include "uParseImpl.h"
#include "uUartTrx.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <utility>

namespace {

const QString RestartWord = QStringLiteral("Z");
// The shortest try of the handshake while a restarted module boots.
constexpr qint64 MinReturnTryMs = 100;
// How long a module has to answer the handshake at a speed tried after a failure.
constexpr int BaudTryMs = 300;
const QString LeaveText = QStringLiteral("AT+ENTM\r\n");

bool IsHandshakeText(const QString& AsText)
{
    return AsText == QLatin1String("+++") || AsText == QLatin1String("a");
}

} // namespace

TModuleSession::TModuleSession(TUartTrx& ASerial, const TrOpenCom& ALine, TDeviceEvents& AEvents,
                               QObject* AParent)
    : TModuleSession(ASerial, *ASerial.GetCurrentDev(), AEvents, &ASerial, ALine, AParent)
{}

TModuleSession::TModuleSession(TTrx& ATrx, TDevice& ADev, TDeviceEvents& AEvents, QObject* AParent)
    : TModuleSession(ATrx, ADev, AEvents, nullptr, std::nullopt, AParent)
{}

TModuleSession::TModuleSession(TTrx& ATrx, TDevice& ADev, TDeviceEvents& AEvents, TUartTrx* ASerial,
                               std::optional<TrOpenCom> ALine, QObject* AParent)
    : QObject(AParent)
    , FTrx(ATrx)
    , FDev(ADev)
    , FEvents(AEvents)
    , FSerial(ASerial)
    , FLine(std::move(ALine))
    , FHandshake(new THandshakeDialogue([this](const QString& AsText) { FTrx.SendStrToDev(&FDev, AsText); },
                                        ASerial == nullptr, ATrx.Clock(), this))
    , FClock(ATrx.Clock())
    , FBatchWatchdog(FClock.CreateTimer(*this, QStringLiteral("batchWatchdog"), [this] { BatchTimedOut(); }))
    , FReplyTimer(
          FClock.CreateTimer(*this, QStringLiteral("replyWait"), [this] { ReplyDone(HeardSoFar(), false); }))
{
    // A pulled cable ends the operation at once instead of after every re-send.
    if (FSerial)
        connect(&FSerial->Comm(), &TCommCtrl::Lost, this, &TModuleSession::LinkLost);

    TDeviceEvents::TListener listener;
    listener.OnQuery = [this](TQueryOrder* AOrder) { Judged(AOrder, AOrder->Params().sParamsQueried()); };
    listener.OnSave = [this](TOrder* AOrder) { Judged(AOrder, QString()); };
    listener.OnText = [this](const QString& AsText) { TextArrived(AsText); };
    FEvents.Listen(&FDev, std::move(listener));
}

TModuleSession::~TModuleSession()
{
    FEvents.Forget(&FDev);
    // The queue only refers to orders; nothing of this session may be sent any more.
    if (FBatch)
        FDev.Queue().clear();
}

void TModuleSession::Later(std::function<void()> AJob)
{
    FClock.Post(*this, [this, generation = FiGeneration, AJob = std::move(AJob)] {
        if (generation == FiGeneration)
            AJob();
    });
}

void TModuleSession::LinkLost()
{
    FsLinkLoss = QStringLiteral("serial port \"%1\" was lost (unplugged or switched off)")
                     .arg(FSerial->Comm().ComName());
    FHandshake->GiveUp();
    if (FReplyDone)
        ReplyDone(HeardSoFar(), false);
    BatchTimedOut();
}

TModuleSession::TAnswers TModuleSession::Cancel()
{
    ++FiGeneration;
    if (FHandshake->Running() && FHandshake->SentA())
        FConfig = TConfig::Unsure;
    FHandshake->Stop();
    FHandshakeDone = {};
    FBatchWatchdog->Stop();
    FReplyTimer->Stop();
    FReplyDone = {};
    RestartUnanswered();
    FRestartOrder = nullptr;
    FDev.Queue().clear();
    TAnswers answers;
    if (FBatch) {
        answers = FBatch->Answers;
        for (int i = 0; i < answers.size(); ++i)
            if (answers[i].Status == osUnExecuted && FBatch->Orders[i]->OrderStatus() == osWaitResult)
                answers[i].Status = osWaitResult;
        FBatch.reset();
    }
    return answers;
}

void TModuleSession::EnterConfig(int AiAttempts, THandshakeDone ADone)
{
    Handshake(ConfigHandshakeTimeoutMs, [this, AiAttempts, ADone](THandshakeEnd AEnd) {
        if (!TakesAtText(AEnd) && AiAttempts > 1)
            EnterConfig(AiAttempts - 1, ADone);
        else
            ADone(AEnd);
    });
}

void TModuleSession::ReturnAfterRestart(TDone ADone)
{
    // A booting module hears nothing, so a try costs what an answer of this module takes.
    const qint64 answerMs = FDev.Dialogue().AnswerTimer.SmoothedMs();
    const int tryMs = int(std::clamp<qint64>(3 * answerMs, MinReturnTryMs, ConfigHandshakeTimeoutMs));
    TryReturn(FClock.NowMs() + ReturnWithinMs, tryMs, std::move(ADone));
}

void TModuleSession::TryReturn(qint64 AiDeadlineMs, int AiTryMs, TDone ADone)
{
    Handshake(AiTryMs, [this, AiDeadlineMs, AiTryMs, ADone](THandshakeEnd AEnd) {
        if (TakesAtText(AEnd) || FClock.NowMs() >= AiDeadlineMs || !FsLinkLoss.isEmpty())
            ADone(TakesAtText(AEnd));
        else
            TryReturn(AiDeadlineMs, AiTryMs, ADone);
    });
}

void TModuleSession::FindBaud(std::function<void(quint32 ABaud)> ADone)
{
    if (!FSerial || !FLine) {
        Later([ADone] { ADone(0); });
        return;
    }
    TryBaud(0, std::move(ADone));
}

void TModuleSession::TryBaud(int AiRate, std::function<void(quint32 ABaud)> ADone)
{
    const TrOpenCom own = *FLine;
    const QStringList& rates = ModuleBaudRates();
    if (AiRate >= rates.size()) {
        Later([ADone] { ADone(0); });
        return;
    }
    const quint32 baud = rates[AiRate].toUInt();
    if (baud == own.BaudRate) {
        TryBaud(AiRate + 1, std::move(ADone));
        return;
    }
    TrOpenCom trial = own;
    trial.BaudRate = baud;
    FSerial->SetTrxParam(trial);
    Handshake(BaudTryMs, [this, own, baud, AiRate, ADone](THandshakeEnd AEnd) {
        if (!FsLinkLoss.isEmpty()) {
            ADone(0);
            return;
        }
        if (AEnd == THandshakeEnd::NoAnswer || AEnd == THandshakeEnd::Garbled) {
            FSerial->SetTrxParam(own);
            TryBaud(AiRate + 1, ADone);
            return;
        }
        // It answered here: out of config mode again at this speed, and only then back to its own.
        LeaveConfig([this, own, baud, ADone](bool) {
            FSerial->SetTrxParam(own);
            ADone(baud);
        });
    });
}

void TModuleSession::Handshake(int AiFirstWaitMs, THandshakeDone ADone)
{
    if (!FsLinkLoss.isEmpty()) {
        Later([ADone] { ADone(THandshakeEnd::NoAnswer); });
        return;
    }
    FHandshakeDone = std::move(ADone);
    FHandshake->Start(AiFirstWaitMs, ConfigHandshakeTimeoutMs,
                      [this](THandshakeEnd AEnd) { HandshakeEnded(AEnd); });
}

void TModuleSession::HandshakeEnded(THandshakeEnd AEnd)
{
    switch (AEnd) {
    case THandshakeEnd::Entered:
        FConfig = TConfig::In;
        break;
    case THandshakeEnd::DirectAt:
        // A module that may be in config mode is taken out of it at the end all the same.
        if (FConfig == TConfig::Out || FConfig == TConfig::Unseen)
            FConfig = TConfig::Direct;
        break;
    case THandshakeEnd::NoConfirm:
        FConfig = TConfig::Unsure;
        break;
    default:
        break;
    }
    // Never measured on a re-send, so each answer is a true sample of the module's answer time.
    if (FHandshake->LastAnswerMs() >= 0)
        FDev.Dialogue().AnswerTimer.AddSample(FHandshake->LastAnswerMs());
    // Handed on later: the callback may start the next handshake.
    Later([done = std::exchange(FHandshakeDone, {}), AEnd] {
        if (done)
            done(AEnd);
    });
}

void TModuleSession::LeaveConfig(TDone ADone)
{
    if (!MayBeInConfig()) {
        Later([ADone] { ADone(true); });
        return;
    }
    if (!FsLinkLoss.isEmpty() || FConfig == TConfig::Unseen) {
        FsConfigLeftWhy = !FsLinkLoss.isEmpty()
                              ? FsLinkLoss
                              : QStringLiteral("AT+Z went out unanswered: whether it restarted is not known");
        Later([ADone] { ADone(false); });
        return;
    }
    // Waited for, so that the port neither closes nor changes speed before the module has it.
    const int wait = int(std::min<qint64>((FTrx.iReSendNum() + 1) * FTrx.ResendAfterMs(FDev),
                                          std::numeric_limits<int>::max()));
    SendText(LeaveText, wait, [this, ADone](const QString& AsReply, bool AbComplete) {
        if (!MayBeInConfig()) {
            FsConfigLeftWhy.clear();
            ADone(true);
            return;
        }
        const QString reply = AsReply.trimmed();
        FsConfigLeftWhy = !FsLinkLoss.isEmpty() ? FsLinkLoss
                          : AbComplete          ? QStringLiteral("AT+ENTM was answered \"%1\"").arg(reply)
                                                : QStringLiteral("no answer to AT+ENTM");
        ADone(false);
    });
}

void TModuleSession::Query(const QStringList& AWords, TAnswersDone ADone)
{
    TBatch batch;
    for (const QString& word : AWords) {
        TQueryOrder*& order = FQueries[word];
        if (!order)
            order = FDev.Orders().AddQuery(word);
        batch.Orders << order;
        batch.Answers << TAnswer{word, osUnExecuted, QString()};
    }
    batch.Done = std::move(ADone);
    RunBatch(std::move(batch));
}

void TModuleSession::Set(const TWordValues& AValues, TAnswersDone ADone)
{
    // Nothing is queued between operations, so the old set orders can go.
    FDev.Orders().RemoveAll(ocSaveOrder);
    TBatch batch;
    for (const auto& [word, value] : AValues) {
        batch.Orders << FDev.Orders().AddSave(word, value);
        batch.Answers << TAnswer{word, osUnExecuted, QString()};
    }
    batch.Done = std::move(ADone);
    RunBatch(std::move(batch));
}

void TModuleSession::Restart(std::function<void(const TAnswer& AAnswer)> ADone)
{
    TManagerOrder* restart = FDev.Orders().FindManagerCmd(RestartWord);
    if (!restart)
        restart = FDev.Orders().AddManager(RestartWord);
    TBatch batch;
    batch.Orders << restart;
    batch.Answers << TAnswer{RestartWord, osUnExecuted, QString()};
    // Once it is out the module has left config mode, answered or not: nothing more goes to it as
    // AT text until it is taken into config mode again.
    FRestartOrder = restart;
    FConfig = TConfig::Out;
    batch.Done = [ADone](const TAnswers& AAnswers) { ADone(AAnswers.first()); };
    RunBatch(std::move(batch));
}

void TModuleSession::RunBatch(TBatch ABatch)
{
    const int count = int(ABatch.Orders.size());
    FBatch = std::move(ABatch);
    if (count == 0) {
        FinishBatch();
        return;
    }
    WatchBatch();
    Enqueue(0);
}

void TModuleSession::WatchBatch()
{
    // The transport reports every order it ends; this covers a line that goes quiet altogether.
    // One wait more than the transport's own longest, so its outcome comes first.
    const qint64 budget = FTrx.OrderTimeOutMs(FDev) + FTrx.ResendAfterMs(FDev);
    FBatchWatchdog->Start(budget);
}

void TModuleSession::Enqueue(int AiFrom)
{
    for (int i = AiFrom; i < FBatch->Orders.size(); ++i) {
        TOrder* order = FBatch->Orders[i];
        order->SetOrderStatus(osUnExecuted);
        FDev.Queue().push_back(order);
    }
    FTrx.SendQueuedNow(&FDev);
}

void TModuleSession::Judged(TOrder* AOrder, const QString& AsValue)
{
    if (!FBatch)
        return;
    const int index = int(FBatch->Orders.indexOf(AOrder));
    if (index < 0)
        return;
    WatchBatch();
    // Refused, the module has not restarted: it is still in config mode.
    if (AOrder == FRestartOrder && AOrder->OrderStatus() == osFailure)
        FConfig = TConfig::In;
    else if (AOrder == FRestartOrder && AOrder->OrderStatus() != osSuccess)
        RestartUnanswered();
    TAnswer& answer = FBatch->Answers[index];
    answer.Status = AOrder->OrderStatus();
    answer.sValue = answer.Status == osSuccess ? AsValue : AOrder->sNewRcv();
    const bool last = index == FBatch->Orders.size() - 1;
    if (answer.Status == osRequestTimedOut || last) {
        FinishBatch();
    } else if (answer.Status == osFailure) {
        // A refusal empties the queue once this handler returns; the words after it still go.
        Later([this, index] {
            if (FBatch)
                Enqueue(index + 1);
        });
    }
}

void TModuleSession::BatchTimedOut()
{
    if (!FBatch)
        return;
    for (TAnswer& answer : FBatch->Answers) {
        if (answer.Status == osUnExecuted) {
            answer.Status = osRequestTimedOut;
            break;
        }
    }
    RestartUnanswered();
    FDev.Queue().clear();
    FinishBatch();
}

void TModuleSession::RestartUnanswered()
{
    if (!FRestartOrder || FConfig != TConfig::Out)
        return;
    // One never sent (a line found unreachable ends it timed out unsent) leaves the module where it
    // was; one that went out may or may not have happened.
    const TOrderStatus status = FRestartOrder->OrderStatus();
    FConfig = status == osUnExecuted || status == osRequestTimedOut ? TConfig::In : TConfig::Unseen;
}

void TModuleSession::FinishBatch()
{
    FBatchWatchdog->Stop();
    TBatch batch = std::move(*FBatch);
    FBatch.reset();
    Later([batch = std::move(batch)] { batch.Done(batch.Answers); });
}

int TModuleSession::ReplyWaitMs(int AiWaitMs) const
{
    const qint64 seen = FDev.Dialogue().AnswerTimer.ResendAfterMs(AiWaitMs);
    return int(std::clamp<qint64>(seen, AiWaitMs, std::numeric_limits<int>::max()));
}

void TModuleSession::SendText(const QString& AsText, int AiWaitMs, TReplyDone ADone)
{
    // "AT+WORD" asks for WORD's value; a set ("AT+WORD=...") is answered by a bare OK.
    static const QRegularExpression query(QStringLiteral("^AT\\+([^=\\r\\n]+)\\r?\\n?$"),
                                          QRegularExpression::CaseInsensitiveOption);
    CollectReply(AiWaitMs, std::move(ADone));
    FsReplyWord = query.match(AsText).captured(1);
    FsReplySent = AsText;
    FiReplySentMs = FClock.NowMs();
    // Free text changes the module's state as the session's own orders do.
    if (AsText.trimmed().compare(QLatin1String("AT+Z"), Qt::CaseInsensitive) == 0 && MayBeInConfig())
        FConfig = TConfig::Out;
    if (!FsLinkLoss.isEmpty()) {
        ReplyDone(QString(), false);
        return;
    }
    FTrx.SendStrToDev(&FDev, AsText);
}

void TModuleSession::CollectReply(int AiWaitMs, TReplyDone ADone)
{
    FReply.Clear();
    FsHeard.clear();
    FsReplyWord.clear();
    FsReplySent.clear();
    // Still running for a text whose answer is owed: that answer, late, is a sample too.
    FReplyDone = std::move(ADone);
    FReplyTimer->Start(ReplyWaitMs(AiWaitMs));
}

void TModuleSession::TextArrived(const QString& AsText)
{
    if (FHandshake->Feed(AsText)) {
        if (FConfig == TConfig::Unsure)
            FConfig = TConfig::In;
        // Its pieces are no reply to a text sent since.
        FReply.Clear();
        return;
    }
    if (!FReplyDone)
        return;
    // The handshake's answers have no final line of their own.
    if (IsHandshakeText(FsReplySent)) {
        FsHeard = (FsHeard + AsText).right(TReplyGatherer::MaxPendingChars);
        if (FsReplySent == QLatin1String("+++") ? THandshakeDialogue::HoldsEscapeAnswer(FsHeard)
                                                : THandshakeDialogue::HoldsEntryAnswer(FsHeard))
            ReplyDone(FsHeard, true);
        return;
    }
    for (const QString& reply : FReply.Add(AsText)) {
        // The handshake's answer, late or doubled, answers no AT text.
        if (THandshakeDialogue::IsEntryReply(reply))
            continue;
        const QString named = WordNamedByReply(reply);
        if (FsReplyWord.isEmpty() || named.isEmpty() ||
            named.compare(FsReplyWord, Qt::CaseInsensitive) == 0) {
            ReplyDone(reply, true);
            return;
        }
    }
}

QString TModuleSession::HeardSoFar()
{
    return IsHandshakeText(FsReplySent) ? FsHeard : FReply.TakePending();
}

void TModuleSession::ReplyDone(const QString& AsReply, bool AbComplete)
{
    FReplyTimer->Stop();
    FReply.Clear();
    FsHeard.clear();
    // An answer to a text sent once is a true sample of the module's answer time.
    if (AbComplete && FiReplySentMs >= 0) {
        FDev.Dialogue().AnswerTimer.AddSample(FClock.NowMs() - FiReplySentMs);
        FiReplySentMs = -1;
    }
    const QString sent = FsReplySent.trimmed();
    if (AbComplete && sent == QLatin1String("a"))
        FConfig = TConfig::In;
    else if (AbComplete && sent.compare(LeaveText.trimmed(), Qt::CaseInsensitive) == 0 &&
             !AsReply.trimmed().startsWith(QLatin1String("ERR")))
        FConfig = TConfig::Out;
    if (auto done = std::exchange(FReplyDone, {}))
        done(AsReply, AbComplete);
}

void TModuleSession::FollowUart(const QString& AsUart)
{
    const auto uart = CheckParamValue(QStringLiteral("UART"), AsUart, nullptr);
    if (!FSerial || !FLine || !uart)
        return;
    // baud,data bits,stop bits,parity,flow control; the data bits are always 8, and the module's
    // flow control concerns its radio side.
    const QStringList fields = uart->split(QLatin1Char(','));
    FLine->BaudRate = fields[0].toUInt();
    FLine->StopBits = fields[2] == QLatin1String("2") ? StopBits_2 : StopBits_1;
    FLine->Parity = fields[3] == QLatin1String("EVEN")  ? Parity_Even
                    : fields[3] == QLatin1String("ODD") ? Parity_Odd
                                                        : Parity_None;
    FSerial->SetTrxParam(*FLine);
}

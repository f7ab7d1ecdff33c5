// tarvo at: free text to a module, and its reply.
#include "uAtLineEnd.h"
#include "uAwait.h"
#include "uCliArgs.h"
#include "uCliCommands.h"
#include "uCliError.h"
#include "uConsole.h"
#include "uModuleSession.h"
#include "uOneModule.h"
#include "uQuitScope.h"
#include "uTerminalText.h"

#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int DefaultReplyWaitMs = 1000;

// What the callbacks of SendText and CollectReply hand over, packed so that Await can return it as
// one value. With bComplete false, sText may still hold the part of the reply that came before the
// wait passed.
struct TReply
{
    QString sText;
    bool bComplete = false;
};

// A run of CR and LF counts as one separator and empty parts are dropped, so "\r\n+OK\r\n\r\n"
// gives the single line "+OK". A reply of nothing but line ends gives an empty list, which RunAt
// treats as no answer.
QStringList LinesOf(const QString& AsReply)
{
    return AsReply.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
}

// Only the last line decides, so a line beginning with ERR further up does not count as a refusal.
// The empty check must come first, as last() needs an element.
bool IsRefusal(const QStringList& ALines)
{
    return !ALines.isEmpty() && ALines.last().startsWith(QLatin1String("ERR"));
}

} // namespace

int RunAt(const QStringList& AArgs)
{
    TCliArgs args(
        QStringLiteral("at"),
        QStringLiteral("Takes the module into config mode and sends each TEXT in turn, printing "
                       "\"> TEXT\" and under it the reply. As in the window's send box, text that begins "
                       "with \"AT\" gets CR LF appended; other text (\"+++\", say) goes out as it is. "
                       "The module stays in config mode: send AT+ENTM to leave it. A reply is judged "
                       "once its final line (OK or ERR) has come, or when the wait has passed; the wait "
                       "grows for a module seen to answer slowly. Exits with 1 when a reply is an error, "
                       "4 when one is missing."),
        QStringLiteral("TEXT..."));
    TOneModule::AddOptions(args);
    args.Add({"no-config", "Send the texts without taking the module into config mode first."});
    args.Add({"wait",
              QStringLiteral("How long to wait for a reply, in ms (default %1).").arg(DefaultReplyWaitMs),
              "MS"});
    if (!args.Parse(AArgs))
        return ecOk;
    if (args.Positional().isEmpty())
        throw ECliError(ecUsage, QStringLiteral("no TEXT to send"));
    const int wait = args.Number(QStringLiteral("wait"), 0, TCliArgs::MaxWaitMs, DefaultReplyWaitMs);

    TOneModule module(args);
    TModuleSession& session = module.Session();
    // The module is left in config mode on purpose, but never without a word.
    const QString leftInConfig =
        QStringLiteral("the module is left in config mode (send AT+ENTM to leave it)");
    // The handler holds references to session and leftInConfig, so it is declared after both and
    // is gone before either is destroyed.
    const TQuitScope quit([&session, &leftInConfig](int ASignal) {
        if (session.MayBeInConfig())
            PrintErr(QStringLiteral("interrupted; ") + leftInConfig);
        // _Exit runs no destructors and flushes no streams, so the message has to be pushed out
        // first.
        std::fflush(stderr);
        std::_Exit(ExitCodeOfSignal(ASignal));
    });
    if (!args.IsSet(QStringLiteral("no-config"))) {
        const THandshakeEnd end = Await<THandshakeEnd>(
            [&](std::function<void(THandshakeEnd)> ADone) { session.EnterConfig(1, ADone); });
        // Tested ahead of the general check below, because here the module did react to "+++" and
        // the user has to be told that it may be in config mode.
        if (end == THandshakeEnd::NoConfirm)
            throw ECliError(ecNoAnswer,
                            QStringLiteral("the module answered \"a\" to \"+++\", but not \"+OK\" to "
                                           "\"a\"; it may be left in config mode"));
        if (!TakesAtText(end))
            throw ECliError(ecNoAnswer, QStringLiteral("no answer to the config-mode handshake (\"+++\")"));
    }
    int code = ecOk;
    // The first failure decides the exit code. If a text gets no answer, code becomes ecNoAnswer,
    // and a late ERR for that same text no longer changes it.
    const auto fail = [&code](int ACode) {
        if (code == ecOk)
            code = ACode;
    };
    // The text whose reply was incomplete; empty while nothing is owed. It is settled at the start
    // of the next pass, so an incomplete reply to the last text is not waited for again.
    QString owedBy;
    for (const QString& text : args.Positional()) {
        if (!owedBy.isEmpty()) {
            // The reply to the text before is still owed: it is taken now, never for this one's,
            // within a wait backed off as after any time-out.
            const TReply late = Await<TReply>([&](std::function<void(TReply)> ADone) {
                session.CollectReply(2 * session.ReplyWaitMs(wait),
                                     [ADone](const QString& AsReply, bool AbComplete) {
                                         ADone({AsReply, AbComplete});
                                     });
            });
            const QStringList lines = LinesOf(late.sText);
            if (!lines.isEmpty())
                PrintErr(QStringLiteral("late answer to \"%1\": %2")
                             .arg(owedBy, TerminalSafe(lines.join(QLatin1Char(' ')))));
            if (IsRefusal(lines))
                fail(ecFailed);
            // Sending on would risk taking this reply for the next text's. The exit code needs no
            // change here, since the first time-out has set it already.
            if (!late.bComplete) {
                PrintErr(QStringLiteral("\"%1\" is still unanswered; nothing more is sent").arg(owedBy));
                break;
            }
            owedBy.clear();
        }
        PrintOut(QStringLiteral("> ") + text);
        const TReply reply = Await<TReply>([&](std::function<void(TReply)> ADone) {
            session.SendText(WithAtLineEnd(text), wait, [ADone](const QString& AsReply, bool AbComplete) {
                ADone({AsReply, AbComplete});
            });
        });
        const QStringList lines = LinesOf(reply.sText);
        for (const QString& line : lines)
            PrintOut(TerminalSafe(line));
        // Any lines that did arrive are printed by now, so the message only tells silence from a
        // reply cut short.
        if (!reply.bComplete) {
            PrintErr(lines.isEmpty() ? QStringLiteral("no answer to \"%1\"").arg(text)
                                     : QStringLiteral("no complete answer to \"%1\"").arg(text));
            fail(ecNoAnswer);
            owedBy = text;
        } else if (IsRefusal(lines)) {
            fail(ecFailed);
        }
    }
    // A lost link is reported in place of the config-mode note, and neither message alters the
    // exit code.
    if (!session.LinkLoss().isEmpty())
        PrintErr(session.LinkLoss());
    else if (session.MayBeInConfig())
        PrintErr(leftInConfig);
    return code;
}

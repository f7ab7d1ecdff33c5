// tarvo at: free text to a module, and its reply.
#include "uAtLineEnd.h"
#include "uAwait.h"
#include "uCliArgs.h"
#include "uCliCommands.h"
#include "uCliError.h"
#include "uConsole.h"
#include "uModuleSession.h"
#include "uOneModule.h"
#include "uTerminalText.h"

#include <QRegularExpression>

namespace {

constexpr int DefaultReplyWaitMs = 1000;

} // namespace

int RunAt(const QStringList& AArgs)
{
    TCliArgs args(
        QStringLiteral("at"),
        QStringLiteral("Takes a serial module into config mode and sends each TEXT in turn, printing "
                       "\"> TEXT\" and under it the reply. As in the window's send box, text that begins "
                       "with \"AT\" gets CR LF appended; other text (\"+++\", say) goes out as it is. "
                       "The module stays in config mode: send AT+ENTM to leave it. Exits with 1 when a "
                       "reply is an error, 4 when one is missing."),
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
    if (!args.IsSet(QStringLiteral("no-config")) &&
        !Await<bool>([&](std::function<void(bool)> ADone) { session.EnterConfig(1, ADone); }))
        throw ECliError(ecNoAnswer, QStringLiteral("no answer to the config-mode handshake (\"+++\")"));
    int code = ecOk;
    for (const QString& text : args.Positional()) {
        PrintOut(QStringLiteral("> ") + text);
        const QString reply = Await<QString>(
            [&](std::function<void(QString)> ADone) { session.SendText(WithAtLineEnd(text), wait, ADone); });
        const QStringList lines =
            reply.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
        for (const QString& line : lines)
            PrintOut(TerminalSafe(line));
        if (lines.isEmpty()) {
            PrintErr(QStringLiteral("no answer to \"%1\"").arg(text));
            code = ecNoAnswer;
        } else if (lines.last().startsWith(QLatin1String("ERR")) && code == ecOk) {
            code = ecFailed;
        }
    }
    return code;
}

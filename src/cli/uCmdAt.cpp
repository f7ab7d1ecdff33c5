// tarvo at: free text to a module, and its reply.
#include "uAtLineEnd.h"
#include "uAwait.h"
#include "uCliArgs.h"
#include "uCliCommands.h"
#include "uCliError.h"
#include "uConsole.h"
#include "uModuleSession.h"
#include "uOneModule.h"

#include <QRegularExpression>

namespace {

constexpr int DefaultReplyWaitMs = 1000;

} // namespace

int RunAt(const QStringList& AArgs)
{
    TCliArgs args(
        QStringLiteral("at"),
        QStringLiteral("Takes a serial module into config mode and sends each TEXT in turn, printing "
                       "the reply. As in the window's send box, text that begins with \"AT\" gets CR "
                       "LF appended; other text (\"+++\", say) goes out as it is. The module stays in "
                       "config mode: send AT+ENTM to leave it."),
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
        const QString reply = Await<QString>(
            [&](std::function<void(QString)> ADone) { session.SendText(WithAtLineEnd(text), wait, ADone); });
        if (reply.isEmpty()) {
            PrintErr(QStringLiteral("no answer to \"%1\"").arg(text));
            code = ecNoAnswer;
        }
        for (const QString& line :
             reply.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
            PrintOut(line);
    }
    return code;
}

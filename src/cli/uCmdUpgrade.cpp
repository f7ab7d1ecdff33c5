// tarvo upgrade: the network firmware upgrade of one module, without the window.
#include "uCliArgs.h"
#include "uCliCommands.h"
#include "uCliError.h"
#include "uCliRecording.h"
#include "uCmdFleetUpgrade.h"
#include "uConsole.h"
#include "uLocalIPs.h"
#include "uRenovaSvr.h"
#include "uTerminalText.h"
#include "uUpgradeAttempt.h"
#include "uUpgradeServer.h"
#include "uVersionCheck.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

namespace {

// The image starts behind the tag, so a file needs at least 5 bytes to be accepted.
constexpr int TagSize = 4;
constexpr int MaxWaitSeconds = 3600;

// The version the restarted module reports, or an empty text when it did not answer in time.
QString ReadVersion(TVersionCheck& ACheck, const QString& AsMac)
{
    QEventLoop loop;
    QString version;
    // An empty version is also the answer for a silent module, so only this flag tells that the
    // callback has run. If it ran inside Read, its quit() came before exec(), and entering the
    // loop would then wait for an answer already given.
    bool read = false;
    // The callback writes to locals by reference, so the function must not return before it was
    // called.
    ACheck.Read(AsMac, [&](const QString& AsVersion) {
        version = AsVersion;
        read = true;
        loop.quit();
    });
    // A module that is no longer looked for is answered at once.
    if (!read)
        loop.exec();
    return version;
}

} // namespace

int RunUpgrade(const QStringList& AArgs)
{
    TCliArgs args(
        QStringLiteral("upgrade"),
        QStringLiteral(
            "Upgrades the firmware of a network module: wakes it into its boot loader "
            "(UDP port 9), answers its BOOTP request (ports 67 and 68) and serves the file "
            "by TFTP (port 69), printing the steps as they go. The ports below 1024 come "
            "from the bind helper installed with the package (for members of group " TARVO_BIND_GROUP
            "), or need root. Exits with 0 when the transfer succeeded."));
    args.Add({"mac", "MAC of the module; repeated for several, which a search then finds.", "MAC"});
    args.Add({"ip", "IP address of the module (one module only).", "IP"});
    args.Add({"local-ip", "The address of this computer through which the module is reached.", "IP"});
    args.Add({"file", "The firmware file: a 4-byte tag, then the image.", "FILE"});
    args.Add({"no-check-mac", "Answer a BOOTP request from any MAC whose firmware tag matches."});
    args.Add({"timeout",
              QStringLiteral("How long each wait (for the BOOTP request, for the TFTP request) lasts, in s "
                             "(default %1).")
                  .arg(TRenovaAttempt::DefaultWaitSeconds),
              "S"});
    args.AddVerbose();
    AddFleetUpgradeOptions(args);
    TCliRecording::AddOptions(args);
    if (!args.Parse(AArgs))
        return ecOk;
    if (IsFleetUpgrade(args))
        return RunFleetUpgrade(args);
    for (const char* name : {"mac", "ip", "local-ip", "file"})
        if (!args.IsSet(QLatin1String(name)))
            throw ECliError(ecUsage, QStringLiteral("--%1 is needed").arg(QLatin1String(name)));
    const QString mac = args.Mac(QStringLiteral("mac"));
    const QString devIp = args.IPv4(QStringLiteral("ip"));
    const QString localIp = args.IPv4(QStringLiteral("local-ip"));
    const QString file = args.Value(QStringLiteral("file"));
    const int waitSeconds =
        args.Number(QStringLiteral("timeout"), 1, MaxWaitSeconds, TRenovaAttempt::DefaultWaitSeconds);
    if (!QFileInfo(file).isFile())
        throw ECliError(ecUsage, QStringLiteral("--file \"%1\" is no file").arg(file));
    if (QFileInfo(file).size() <= TagSize)
        throw ECliError(
            ecUsage,
            QStringLiteral("--file \"%1\" holds no image after its %2-byte tag").arg(file).arg(TagSize));
    QStringList localIps;
    GetLocalIPs(localIps);
    const int bindingIndex = int(localIps.indexOf(localIp));
    if (bindingIndex < 0)
        throw ECliError(ecUsage, QStringLiteral("--local-ip %1 is no address of this computer (it has %2)")
                                     .arg(localIp, localIps.isEmpty() ? QStringLiteral("none")
                                                                      : localIps.join(QStringLiteral(", "))));

    TCliRecording recording(args);
    TConsoleLogSink log(args.Verbose());
    auto server = std::make_shared<TRenovaSvr>();
    server->CreatLogCtrl(&log);
    // Every caption with news on standard error, the count-down's seconds too; the loop ends with the
    // attempt.
    QEventLoop loop;
    TUpgradeAttempt::TEnd end;
    TUpgradeAttempt attempt(
        server, waitSeconds, &loop,
        [](int, TRenovaAttempt::TStepNews, const QString& AsCaption) { PrintErr(AsCaption); },
        [&](const TUpgradeAttempt::TEnd& AEnd) {
            end = AEnd;
            loop.quit();
        });
    attempt.SetNoChkMac(args.IsSet(QStringLiteral("no-check-mac")));
    attempt.ParamInit(file, mac, devIp, localIp, bindingIndex);
    server->RegisterObserver(&attempt);
    StartUpgradeServer(*server);
    if (!attempt.StartUp(file, mac, devIp, localIp, bindingIndex))
        throw ECliError(ecFailed, QStringLiteral("the upgrade could not start"));
    QTimer countDown;
    QObject::connect(&countDown, &QTimer::timeout, [&attempt] { attempt.TimerGlbTimer(); });
    countDown.start(1000);
    loop.exec();
    TProvisionRecord record =
        TProvisionRecord::Upgrade(QStringLiteral("tarvo"), mac, devIp, file, FileSha256(file));
    TExitCode failure = ecOk;
    if (!end.bSucceeded) {
        failure = end.bTimedOut ? ecNoAnswer : ecFailed;
        record.sError = end.bTimedOut
                            ? QStringLiteral("no answer from %1: %2").arg(mac, end.sFailedStep)
                            : QStringLiteral("the upgrade of %1 failed: %2").arg(mac, end.sFailedStep);
    } else if (args.IsSet(QStringLiteral("verify-version"))) {
        TVersionCheck check(args.Value(QStringLiteral("verify-version")), args.Search(), TAnswerPacing{},
                            TVersionCheck::DefaultWaitSeconds);
        record.sVersionAfter = ReadVersion(check, mac);
        const QString mismatch = check.Mismatch(record.sVersionAfter);
        if (!mismatch.isEmpty()) {
            failure = record.sVersionAfter.isEmpty() ? ecNoAnswer : ecFailed;
            record.sError = QStringLiteral("the upgrade of %1: %2").arg(mac, mismatch);
        }
    }
    record.sResult = failure == ecOk ? TProvisionRecord::ResultOk : QStringLiteral("failed");
    recording.Keep(record);
    if (failure != ecOk)
        throw ECliError(failure, record.sError);
    PrintOut(QStringLiteral("upgrade of %1 at %2 succeeded").arg(mac, devIp) +
             (record.sVersionAfter.isEmpty()
                  ? QString()
                  : QStringLiteral(", version %1").arg(TerminalSafe(record.sVersionAfter))));
    return ecOk;
}

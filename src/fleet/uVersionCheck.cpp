#include "uVersionCheck.h"

#include "uCliError.h"
#include "uModuleSession.h"

#include <QTimer>

namespace {

const QString VersionWord = QStringLiteral("VER");
// Between two looks for a module that has not come back yet.
constexpr int RetryMs = 1000;

} // namespace

TVersionCheck::TVersionCheck(const QString& AsWanted, const TSearchOptions& AOptions,
                             const TAnswerPacing& APacing, int AiWaitSeconds, QObject* AParent)
    : QObject(AParent)
    , FsWanted(AsWanted)
    , FOptions(AOptions)
    , FPacing(APacing)
    , FiWaitSeconds(AiWaitSeconds)
{}

TVersionCheck::~TVersionCheck()
{
    FSession.reset();
}

QString TVersionCheck::Mismatch(const QString& AsVersion) const
{
    if (AsVersion.isEmpty())
        return QStringLiteral("transferred, but the module did not answer AT+VER after its restart");
    if (AsVersion != FsWanted)
        return QStringLiteral("transferred, but the module reports version %1, not %2")
            .arg(AsVersion, FsWanted);
    return QString();
}

void TVersionCheck::Read(const QString& AsMac, TRead ARead)
{
    FWaiting.append({AsMac, QDeadlineTimer(qint64(FiWaitSeconds) * 1000), std::move(ARead)});
    Next();
}

void TVersionCheck::Next()
{
    if (FbBusy || FWaiting.isEmpty())
        return;
    FbBusy = true;
    FSession.reset();
    if (!FLink)
        FLink = std::make_unique<TNetworkLink>(FOptions, nullptr, FPacing);
    const QString mac = FWaiting.first().sMac;
    if (FLink->Find(mac)) {
        Ask(mac);
        return;
    }
    // Looked for without waiting here: Read is called from the handlers of other modules' upgrades.
    try {
        FLink->StartSearch([this, mac] { return FLink->Find(mac) != nullptr; }, [this, mac] { Ask(mac); });
    } catch (const ECliError&) {
        // The search port is taken for now; the next look may find it free.
        Asked(QString());
    }
}

void TVersionCheck::Ask(const QString& AsMac)
{
    TDevice* device = FLink->Find(AsMac);
    if (!device) {
        Asked(QString());
        return;
    }
    FSession = FLink->Session(*device);
    FSession->Query({VersionWord}, [this](const TModuleSession::TAnswers& AAnswers) {
        Asked(AAnswers.first().Status == osSuccess ? AAnswers.first().sValue : QString());
    });
}

void TVersionCheck::Asked(const QString& AsVersion)
{
    TRequest request = FWaiting.takeFirst();
    FbBusy = false;
    if (AsVersion.isEmpty() && !request.Deadline.hasExpired()) {
        // Still booting: the others go first, this one is looked for again a little later.
        QTimer::singleShot(RetryMs, this, [this, request] {
            FWaiting.append(request);
            Next();
        });
    } else {
        request.Read(AsVersion);
    }
    QTimer::singleShot(0, this, [this] { Next(); });
}

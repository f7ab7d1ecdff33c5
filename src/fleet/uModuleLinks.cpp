/*
 * Opens the two kinds of link to modules: a serial port with one session, and a UDP search whose
 * answers fill a device list from which sessions are made. StartSearch hooks the transport's
 * handlers, sends the search and starts a single-shot timer. CheckSearch then either listens on
 * while answers keep coming or calls EndSearch, which unhooks the handlers and runs the caller's
 * callback. The counts of unreadable answers stay until the next search, so the notes and hints
 * are to be asked for after one has ended.
 */
#include "uModuleLinks.h"

#include "uAsciiText.h"
#include "uCliError.h"
#include "uDeviceEvents.h"
#include "uModuleSession.h"
#include "uPortDiagnosis.h"
#include "uTerminalText.h"
#include "uUartTrx.h"
#include "uUdpTrx.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int MinChunkGapMs = 5;
// Modules in a power-saving mode take up to seconds to answer a search.
constexpr int MinAdvisedWaitMs = 2000;

} // namespace

TSerialLink::TSerialLink(const TrOpenCom& ALine, TLogSink* ALog, const TAnswerPacing& APacing)
    : FsPortName(ALine.sComName)
    , FTrx(std::make_unique<TUartTrx>(nullptr, APacing.iTimeoutMs, APacing.iRetries))
{
    // The transport puts replies together and the session waits for every answer, so neither the
    // window's pause after a send nor its long gap that ends a received chunk is needed. Four
    // characters' time still keeps the handshake's "a" and "+OK" whole.
    FTrx->SetPostSendWaitMs(0);
    // Ten bits a character, in whole milliseconds rounded up past the division: 9600 baud gives 1
    // + 1 = 2 ms and a gap of 8 ms; 115200 gives 0 + 1 = 1 ms, and 4 ms is raised to the minimum
    // of 5. The lower limit of 1 keeps a rate of 0 from dividing by zero.
    const int characterMs = int(10000 / std::max<quint32>(ALine.BaudRate, 1)) + 1;
    FTrx->Comm().SetChunkGapMs(std::max(MinChunkGapMs, 4 * characterMs));
    if (ALog)
        FTrx->CreatLogCtrl(ALog);
    FTrx->SetTrxParam(ALine);
    // The destructor does not run after a throw here; the members already made clean up after
    // themselves.
    if (!FTrx->SetIsActive(true))
        throw ECliError(ecNoLink, QStringLiteral("cannot open serial port \"%1\": %2")
                                      .arg(FsPortName, DiagnosePortOpenFailure(FsPortName)));
    FEvents = std::make_unique<TDeviceEvents>(*FTrx);
    FSession = std::make_unique<TModuleSession>(*FTrx, ALine, *FEvents);
}

TSerialLink::~TSerialLink()
{
    // Session and events are built on the transport, so they go in reverse order of their making,
    // before the port is closed.
    FSession.reset();
    FEvents.reset();
    FTrx->SetIsActive(false);
}

TNetworkLink::TNetworkLink(const TSearchOptions& AOptions, TLogSink* ALog, const TAnswerPacing& APacing)
    : FOptions(AOptions)
    , FTrx(std::make_unique<TUdpTrx>(nullptr, APacing.iTimeoutMs, APacing.iRetries))
{
    if (ALog)
        FTrx->CreatLogCtrl(ALog);
    FTrx->SetTrxParam(TrUdpTrxParam{AOptions.sWord, AOptions.iPort, AOptions.iPort});
    FEvents = std::make_unique<TDeviceEvents>(*FTrx);
}

TNetworkLink::~TNetworkLink()
{
    FEvents.reset();
    FTrx->SetIsActive(false);
}

void TNetworkLink::StartSearch(std::function<bool()> AEnough, std::function<void()> ADone)
{
    FiUnread = 0;
    FiAtErrors = 0;
    FUnread.clear();
    FbStillArriving = false;
    FbEnough = false;
    // Marks that no answer has come yet, which CheckSearch takes as quiet.
    FLastAnswer.invalidate();
    FEnough = std::move(AEnough);
    FSearchDone = std::move(ADone);
    FTrx->RegisterOnNewDev([this](TDevice*) {
        FLastAnswer.start();
        // The search ends from the event loop, not inside the transport's handler.
        if (FEnough && FEnough()) {
            FbEnough = true;
            FSearchCheck->start(0);
        }
    });
    FTrx->RegisterOnUnreadAnswer([this](const QByteArray& AData, const TrSocketBinding& AFrom) {
        // An unreadable answer is still a sign that modules are answering, so it prolongs the
        // search as a new module does.
        FLastAnswer.start();
        ++FiUnread;
        // Adds 1 or 0; trimming lets a reply that begins with a line break count too.
        FiAtErrors += AData.trimmed().startsWith("ERR");
        const QString from = QStringLiteral("%1:%2").arg(AFrom.PeerIP).arg(AFrom.PeerPort);
        const auto known =
            std::find_if(FUnread.begin(), FUnread.end(), [&](const TUnread& u) { return u.sFrom == from; });
        // A known sender is only counted again and keeps its first data. Once the list is full,
        // answers from new senders show up in FiUnread alone.
        if (known != FUnread.end())
            ++known->iTimes;
        else if (FUnread.size() < MaxNamedUnread)
            FUnread.append({from, AData});
    });
    // Made once and used again by later searches. The handlers above start it, so it has to exist
    // before Search can bring answers.
    if (!FSearchCheck) {
        FSearchCheck = std::make_unique<QTimer>();
        FSearchCheck->setSingleShot(true);
        FSearchCheck->setTimerType(Qt::PreciseTimer);
        QObject::connect(FSearchCheck.get(), &QTimer::timeout, [this] { CheckSearch(); });
    }
    FSearchBegan.start();
    FTrx->Search();
    // The transport being inactive after Search means that nothing was sent. Handlers and
    // callbacks are dropped before the throw, as they may refer to things of a caller that is
    // about to unwind.
    if (!FTrx->GetIsActive()) {
        FSearchCheck->stop();
        FTrx->RegisterOnNewDev({});
        FTrx->RegisterOnUnreadAnswer({});
        FEnough = {};
        FSearchDone = {};
        const QString why = FTrx->UdpSvr().LastFailure();
        throw ECliError(ecNoLink, why.isEmpty()
                                      ? QStringLiteral("cannot send the search: this computer has no "
                                                       "IPv4 address")
                                      : QStringLiteral("cannot send the search: ") + why);
    }
    // Asked again because starting the timer here replaces a start(0) that a handler may have made
    // during Search, and because the modules wanted may be listed already. Even then the end comes
    // from the event loop.
    FbEnough = FEnough && FEnough();
    FSearchCheck->start(FbEnough ? 0 : FOptions.iWaitMs);
}

void TNetworkLink::Search(const std::function<bool()>& AEnough)
{
    QEventLoop loop;
    bool ended = false;
    StartSearch(AEnough, [&] {
        ended = true;
        loop.quit();
    });
    // An end before exec would have its quit lost, and the loop would then not return.
    if (!ended)
        loop.exec();
}

void TNetworkLink::CheckSearch()
{
    if (!FbEnough) {
        // Many modules, or slow ones, are still answering when the wait is over: listen on while
        // they do, within a bound.
        const qint64 bound = qint64(FOptions.iWaitMs) * MaxWaitFactor;
        // With no answer at all, the quiet time counts as the full gap, so the search ends right
        // when its wait is over.
        const qint64 quiet = FLastAnswer.isValid() ? FLastAnswer.elapsed() : ArrivalGapMs;
        const qint64 left = bound - FSearchBegan.elapsed();
        if (quiet < ArrivalGapMs && left > 0) {
            // Sleeps until the gap would be full, but not past the bound. With a wait of 1000 ms
            // the bound is 4000: an answer 50 ms old at 1000 gives 150 ms more, one 50 ms old at
            // 3950 only the 50 that are left.
            FSearchCheck->start(int(std::min(ArrivalGapMs - quiet, left)));
            return;
        }
        // True only when the bound cut the search off while answers were still coming.
        FbStillArriving = quiet < ArrivalGapMs;
    }
    EndSearch();
}

void TNetworkLink::EndSearch()
{
    FiListenedMs = FSearchBegan.elapsed();
    FTrx->RegisterOnNewDev({});
    FTrx->RegisterOnUnreadAnswer({});
    FEnough = {};
    // Taken out before the call, so that the callback may start another search without its new
    // callback being wiped.
    if (const std::function<void()> done = std::exchange(FSearchDone, {}))
        done();
}

QString TNetworkLink::LongerWait() const
{
    // Four times the wait, within limits: 300 ms gives 1200 and is raised to 2000, 1000 gives
    // 4000, and 200000 is cut to 600000.
    const int longer =
        std::min(TSearchOptions::MaxWaitMs, std::max(MinAdvisedWaitMs, MaxWaitFactor * FOptions.iWaitMs));
    return QStringLiteral("--%1 %2").arg(FOptions.sWaitOption).arg(longer);
}

QStringList TNetworkLink::SearchNotes() const
{
    QStringList notes;
    if (FiUnread > 0) {
        QStringList senders;
        int named = 0;
        for (const TUnread& answer : FUnread) {
            senders << (answer.iTimes > 1
                            ? QStringLiteral("%1 (%2 times)").arg(answer.sFrom).arg(answer.iTimes)
                            : answer.sFrom);
            named += answer.iTimes;
        }
        // Counts answers, not senders: with 14 unread, of which the named senders sent 11, it says
        // "3 more".
        if (FiUnread > named)
            senders << QStringLiteral("%1 more").arg(FiUnread - named);
        notes << QStringLiteral("search: %1 answer(s) could not be read (not \"IP,MAC,name,version\"), "
                                "from %2%3")
                     .arg(FiUnread)
                     .arg(senders.join(QStringLiteral(", ")),
                          FOptions.bVerbose ? QStringLiteral(":") : QStringLiteral("; -v shows them"));
        // The data came from the network as it was, so it goes through TerminalSafe before it is
        // put into a line for display.
        if (FOptions.bVerbose)
            for (const TUnread& answer : FUnread)
                notes << QStringLiteral("  %1: %2").arg(answer.sFrom, TerminalSafe(AsciiToStr(answer.Data)));
    }
    // "of them" refers to the note above, which is always there in this case, since each such
    // reply is also counted in FiUnread.
    if (FiAtErrors > 0)
        notes << QStringLiteral(
                     "search: %1 of them are AT error replies: modules there may listen for another "
                     "search word than \"%2\" (--word)")
                     .arg(FiAtErrors)
                     .arg(TerminalSafe(FOptions.sWord));
    if (FbStillArriving)
        notes << QStringLiteral("search: answers were still arriving when it ended after %1 ms; more modules "
                                "may answer with %2")
                     .arg(FiListenedMs)
                     .arg(LongerWait());
    return notes;
}

QString TNetworkLink::NothingFound() const
{
    // Something did answer, so advice to wait longer would mislead here.
    if (FiUnread > 0)
        return QStringLiteral("no answer to the search could be read");
    return QStringLiteral("no module answered the search within %1 ms; %2")
        .arg(FiListenedMs)
        .arg(WaitLongerHint());
}

QString TNetworkLink::UnreadMayBeMissing()
{
    return QStringLiteral(
        "the search heard answers it could not read: a module may be missing from this run");
}

QString TNetworkLink::WaitLongerHint() const
{
    return QStringLiteral("a module that is slow to answer may need longer: ") + LongerWait();
}

QList<TDevice*> TNetworkLink::Devices() const
{
    QList<TDevice*> devices;
    for (int i = 0; i < FTrx->Devices().Count(); ++i)
        devices << FTrx->Devices().GetItem(i);
    return devices;
}

TDevice* TNetworkLink::Find(const QString& AsMac) const
{
    for (TDevice* device : Devices())
        if (device->DsMac().compare(AsMac, Qt::CaseInsensitive) == 0)
            return device;
    return nullptr;
}

std::unique_ptr<TModuleSession> TNetworkLink::Session(TDevice& ADev)
{
    // The session works on this link's transport and events, so it must be gone before the link
    // is.
    return std::make_unique<TModuleSession>(*FTrx, ADev, *FEvents);
}

#pragma once

#include "uTRX.h"
#include "uTrxParams.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QTimer;
class TDevice;
class TDeviceEvents;
class TLogSink;
class TModuleSession;
class TUartTrx;
class TUdpTrx;

// How long a module has to answer one transmission before it is sent again (longer for a module
// seen to answer slowly), and how often an order is sent again before it has timed out.
struct TAnswerPacing
{
    quint32 iTimeoutMs = TTrx::DefaultTmrIntervalMs;
    int iRetries = TTrx::DefaultReSendNum;
};

// A module on a serial port, the port open while this lives. Lives on the thread that made it.
// Orders go out as soon as the previous answer is complete.
class TSerialLink
{
public:
    // Throws ECliError (ecNoLink) when the port cannot be opened. ALog: where the transport logs,
    // or nullptr.
    TSerialLink(const TrOpenCom& ALine, TLogSink* ALog, const TAnswerPacing& APacing = {});
    ~TSerialLink();

    TModuleSession& Session() { return *FSession; }
    QString PortName() const { return FsPortName; }

private:
    QString FsPortName;
    std::unique_ptr<TUartTrx> FTrx;
    std::unique_ptr<TDeviceEvents> FEvents;
    std::unique_ptr<TModuleSession> FSession;
};

struct TSearchOptions
{
    // The longest wait a command takes, in ms: advice to wait longer never asks for more.
    static constexpr int MaxWaitMs = 600000;

    QString sWord;
    quint16 iPort = 0;
    int iWaitMs = 0;
    QString sWaitOption;   // the option that sets iWaitMs, for the advice to wait longer
    bool bVerbose = false; // the notes show each answer that could not be read
};

// The modules that answer a network search, each reached through the binding that heard it.
class TNetworkLink
{
public:
    // Senders of answers that could not be read are named, so many of them at most.
    static constexpr int MaxNamedUnread = 10;
    // A search goes on listening while answers still come, this long apart at most ...
    static constexpr int ArrivalGapMs = 200;
    // ... until this many times its wait have passed.
    static constexpr int MaxWaitFactor = 4;

    TNetworkLink(const TSearchOptions& AOptions, TLogSink* ALog, const TAnswerPacing& APacing = {});
    ~TNetworkLink();

    // Broadcasts the search word and takes answers for the search's wait (longer while answers still
    // arrive), or until AEnough says the modules wanted have answered; then ADone runs, from the event
    // loop, so that a caller in a handler never waits inside it. Throws ECliError (ecNoLink) when the
    // search cannot be sent. A search started meanwhile replaces the running one, whose ADone is
    // dropped.
    void StartSearch(std::function<bool()> AEnough, std::function<void()> ADone);
    // A command's search at its top: runs the event loop until the search has ended.
    void Search(const std::function<bool()>& AEnough = {});
    // What the last search heard besides the modules it lists: answers it could not read, and
    // answers still arriving when it ended; one line each, empty when there is nothing to tell.
    QStringList SearchNotes() const;
    // Why a search found nothing, with the advice to wait longer where that may help.
    QString NothingFound() const;
    // "a module that is slow to answer may need longer: --wait MS".
    QString WaitLongerHint() const;
    qint64 ListenedMs() const { return FiListenedMs; }
    // An answer heard that could not be read, so that the search should not pass for complete.
    bool HeardUnread() const { return FiUnread > 0; }
    // Why a run over every module found is not known to be whole after such a search.
    static QString UnreadMayBeMissing();
    // In the order they answered.
    QList<TDevice*> Devices() const;
    // The first module with this MAC (12 hexadecimal digits, either case), or nullptr.
    TDevice* Find(const QString& AsMac) const;
    // A session with one of the found modules; sessions share the link's transport and events.
    std::unique_ptr<TModuleSession> Session(TDevice& ADev);

private:
    struct TUnread
    {
        QString sFrom;
        QByteArray Data; // the first it sent
        int iTimes = 1;
    };
    // "--wait MS" with a wait long enough for modules slower than this search's.
    QString LongerWait() const;
    // The search's wait is over, or answers still come and it goes on listening.
    void CheckSearch();
    void EndSearch();

    TSearchOptions FOptions;
    std::unique_ptr<TUdpTrx> FTrx;
    std::unique_ptr<TDeviceEvents> FEvents;
    int FiUnread = 0;
    int FiAtErrors = 0;     // of them, AT error replies: modules that took the search word for AT text
    QList<TUnread> FUnread; // by sender, the first MaxNamedUnread senders
    qint64 FiListenedMs = 0;
    bool FbStillArriving = false;
    std::unique_ptr<QTimer> FSearchCheck;
    QElapsedTimer FSearchBegan;
    QElapsedTimer FLastAnswer;
    std::function<bool()> FEnough;
    std::function<void()> FSearchDone;
    bool FbEnough = false;
};

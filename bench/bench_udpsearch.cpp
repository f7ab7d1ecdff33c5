// A search answered by 1,000 simulated modules in a test network: how many the transport lists
// inside the main window's 500 ms window, and its processing cost per datagram against a bare
// QUdpSocket receive loop on the same traffic. Needs root (network namespaces).
#include "BenchFigure.h"
#include "TestLan.h"
#include "TestModules.h"
#include "uLogSink.h"
#include "uUdpTrx.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkDatagram>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr int ModuleCount = 1000;
constexpr int Rounds = 5;
constexpr int WindowMs = 500;
// The bare socket, both transports and the modules all use this one port, so the three contenders
// see the same traffic.
constexpr quint16 Port = 48899;
const QString Word = QStringLiteral("benchword");
const QString ToolIp = QStringLiteral("198.18.16.1");

// The answers are taken meanwhile, as the window's event loop takes them during its window.
void ListenFor(int AiMs)
{
    QEventLoop loop;
    // A coarse timer may be off by 5 %, which is 25 ms of a 500 ms window; the precise one keeps
    // the rounds comparable.
    QTimer::singleShot(AiMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Microseconds of CPU spent by the calling thread alone: the modules' thread is left out, and time
// asleep in the event loop adds nothing.
double ThreadCpuUs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

// Drops each entry, so the logged rounds pay for what the transport does to log but not for
// showing or storing it.
class CountingSink : public TLogSink
{
public:
    void Write(const TLogEntry&) override {}
};

struct Round
{
    int Listed = 0;
    double CpuUs = 0;
    // CpuUs covers the whole window, sending included, spread over what was listed; a round that
    // listed nothing gives 0 instead of dividing by zero.
    double CpuPerDatagramUs() const { return Listed ? CpuUs / Listed : 0; }
};

// The plain loop: read every datagram and count it, nothing else.
Round BareRound(QUdpSocket& ASocket)
{
    Round round;
    const QMetaObject::Connection reader = QObject::connect(&ASocket, &QUdpSocket::readyRead, [&] {
        // One readyRead may stand for several datagrams, and Qt does not signal again while one is
        // left unread, so the loop drains the socket.
        while (ASocket.hasPendingDatagrams()) {
            ASocket.receiveDatagram(TUdpBindingSet::MaxDatagramSize);
            ++round.Listed;
        }
    });
    const double start = ThreadCpuUs();
    ASocket.writeDatagram(Word.toLatin1(), QHostAddress::Broadcast, Port);
    ListenFor(WindowMs);
    round.CpuUs = ThreadCpuUs() - start;
    // The lambda holds a reference to the local round, so it must be disconnected before this
    // function returns.
    QObject::disconnect(reader);
    return round;
}

// The transport as the main window runs it: search, then 500 ms of message processing.
Round TransportRound(TUdpTrx& ATrx)
{
    // Listed is read from the device list afterwards, so devices of an earlier round must not
    // remain in it.
    ATrx.Devices().Clear();
    Round round;
    const double start = ThreadCpuUs();
    ATrx.Search();
    ListenFor(WindowMs);
    round.CpuUs = ThreadCpuUs() - start;
    round.Listed = ATrx.Devices().Count();
    return round;
}

// Sorts its own copy by cost per datagram and returns a whole round, so Listed and CpuUs belong
// together; of five rounds it is the third. The list must not be empty.
Round Median(std::vector<Round> ARounds)
{
    std::sort(ARounds.begin(), ARounds.end(),
              [](const Round& A, const Round& B) { return A.CpuPerDatagramUs() < B.CpuPerDatagramUs(); });
    return ARounds[ARounds.size() / 2];
}

// Starts from ModuleCount, so the result never exceeds 1000, even if a bare round counted more
// datagrams.
int Fewest(const std::vector<Round>& ARounds)
{
    int fewest = ModuleCount;
    for (const Round& round : ARounds)
        fewest = std::min(fewest, round.Listed);
    return fewest;
}

void Print(const char* AName, const std::vector<Round>& ARounds, double ABareUs)
{
    const Round median = Median(ARounds);
    const int fewest = Fewest(ARounds);
    std::printf("%-28s listed %4d of %d (fewest in %d rounds: %4d)  %6.2f us/datagram", AName, median.Listed,
                ModuleCount, Rounds, fewest, median.CpuPerDatagramUs());
    // The bare loop is printed with 0 here, as it has nothing to be compared with.
    if (ABareUs > 0)
        std::printf("  %.2fx bare", median.CpuPerDatagramUs() / ABareUs);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString why = TestLan::Unavailable();
    if (!why.isEmpty()) {
        std::printf("bench_udpsearch skipped: %s\n", qPrintable(why));
        PrintFigure(QStringLiteral("search by %1 modules").arg(ModuleCount),
                    QStringLiteral("skipped: ") + why, QString(), QString(), QString());
        return 0;
    }

    QStringList moduleCidrs;
    QList<TestModules::Module> moduleList;
    for (int i = 0; i < ModuleCount; ++i) {
        const QString ip = QStringLiteral("198.18.%1.%2").arg(17 + i / 250).arg(1 + i % 250);
        moduleCidrs << ip + QStringLiteral("/20");
        // The index becomes six hex digits, so every identifier is unique: 999 gives 0A1B2C0003E7.
        moduleList.append({ip, QStringLiteral("0A1B2C%1").arg(i, 6, 16, QLatin1Char('0')).toUpper(),
                           QStringLiteral("m%1").arg(i), QStringLiteral("V1")});
    }
    TestLan lan({{ToolIp + QStringLiteral("/20"), moduleCidrs}});
    if (!lan.Error().isEmpty()) {
        std::printf("test network failed: %s\n", qPrintable(lan.Error()));
        return 1;
    }

    // The modules answer from their own thread, as a separate network would.
    QThread moduleThread;
    moduleThread.start();
    // Lives in the module thread only to give invokeMethod a target there; the blocking calls let
    // the lambdas use main's locals by reference.
    auto* anchor = new QObject;
    anchor->moveToThread(&moduleThread);
    TestModules* modules = nullptr;
    bool modulesUp = false;
    QMetaObject::invokeMethod(
        anchor,
        [&] {
            modules = new TestModules(Word, Port, 20);
            modulesUp = lan.EnterModules() && modules->Listen();
            // Add stands before the && so that it runs for each module even after a failure.
            for (const TestModules::Module& module : moduleList)
                modulesUp = modules->Add(module) && modulesUp;
        },
        Qt::BlockingQueuedConnection);
    // On Linux a thread enters a network namespace for itself and a socket stays in the one it was
    // created in, so this comes before the main thread makes its sockets.
    if (!modulesUp || !lan.EnterTool()) {
        std::printf("modules could not start\n");
        return 1;
    }

    std::vector<Round> bare, quiet, logged;
    {
        TUdpTrx trx;
        TUdpTrx loggingTrx;
        CountingSink sink;
        loggingTrx.CreatLogCtrl(&sink);
        for (TUdpTrx* t : {&trx, &loggingTrx})
            t->SetTrxParam(TrUdpTrxParam{Word, Port, Port});
        // Six passes, of which the last five are kept.
        for (int i = 0; i < Rounds + 1; ++i) {
            // Each contender owns the port in turn; the first round warms up and is not counted.
            QUdpSocket socket;
            socket.bind(QHostAddress(ToolIp), Port);
            const Round b = BareRound(socket);
            socket.close();
            const Round q = TransportRound(trx);
            trx.SetIsActive(false);
            const Round l = TransportRound(loggingTrx);
            loggingTrx.SetIsActive(false);
            if (i > 0) {
                bare.push_back(b);
                quiet.push_back(q);
                logged.push_back(l);
            }
        }
    }

    std::printf("Search answered by %d modules, %d ms window, median of %d rounds (main thread CPU)\n",
                ModuleCount, WindowMs, Rounds);
    const double bareUs = Median(bare).CpuPerDatagramUs();
    Print("bare QUdpSocket loop", bare, 0);
    Print("TUdpTrx, no log", quiet, bareUs);
    Print("TUdpTrx, log controller", logged, bareUs);
    // The fewest rather than the median, so that a single round that missed modules shows.
    PrintFigure(QStringLiteral("search by %1 modules: listed in %2 ms (fewest of %3)")
                    .arg(ModuleCount)
                    .arg(WindowMs)
                    .arg(Rounds),
                QString::number(Fewest(quiet)), QStringLiteral("%1 (bare loop)").arg(Fewest(bare)), QString(),
                QStringLiteral("all %1").arg(ModuleCount));
    const auto perDatagram = [&](const char* AWhat, const std::vector<Round>& ARounds) {
        const double us = Median(ARounds).CpuPerDatagramUs();
        PrintFigure(QString::fromLatin1(AWhat), Fixed(us, 2) + QStringLiteral(" us"),
                    Fixed(bareUs, 2) + QStringLiteral(" us (bare loop)"), Ratio(us / bareUs),
                    QStringLiteral("<= 3x"));
    };
    perDatagram("search: CPU per datagram", quiet);
    perDatagram("search: CPU per datagram, with log", logged);

    // Runs while the module thread's event loop still turns; after quit nothing would take the
    // call and the main thread would block forever.
    QMetaObject::invokeMethod(
        anchor,
        [&] {
            delete modules;
            delete anchor;
        },
        Qt::BlockingQueuedConnection);
    moduleThread.quit();
    // A QThread must have finished before its object is destroyed.
    moduleThread.wait();
    return 0;
}

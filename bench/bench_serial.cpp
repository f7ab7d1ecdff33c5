// Serial path: "read all twelve parameters" over a pseudo-terminal at 115200 baud, timed from
// queueing to the last reply against the floor the pacing sets (the wait for the next tick plus
// twelve post-send waits); and the CPU an open, idle port costs.
//
// A ratio below 1 is expected: a reply completes inside the 200 ms wait after its send (one read
// interval after its last byte), and the next order goes out from there, so the waits overlap.
//
//   bench_serial [runs=5] [idle-seconds=10]
//
// The peer is the module simulator when it has been built beside this program, otherwise a
// module played on a thread of its own with bytes paced at the line's rate.
#include "BenchFigure.h"
#include "ModulePeer.h"
#include "uLogSink.h"
#include "uRichEditCtrl.h"
#include "uUartTrx.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr quint32 Baud = 115200;
const char* const ParamWords[] = {"WMODE", "RSNUM", "TMODE", "SLOT", "PMODE", "WTM",
                                  "UART",  "SPD",   "CH",    "ADDR", "FEC",   "PWR"};

// The main thread only: the transport runs there, and a module played in-process must not count.
qint64 CpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

// Notes when the first byte left, so the wait for the tick can be told apart from the rest.
class FirstTxSink : public TLogSink
{
public:
    QElapsedTimer* clock = nullptr;
    qint64 firstTxMs = -1;

    void Write(const TLogEntry& AEntry) override
    {
        if (clock && firstTxMs < 0 && AEntry.head.text.contains(QLatin1String("[Tx ->]")))
            firstTxMs = clock->elapsed();
    }
};

// Runs the event loop until ADone holds or the time is up.
bool WaitFor(const std::function<bool()>& ADone, int ATimeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!ADone() && clock.elapsed() < ATimeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return ADone();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int idleSeconds = argc > 2 ? std::max(1, atoi(argv[2])) : 10;

    std::unique_ptr<ModulePeer> peer =
        ModulePeer::StartSimulator(QCoreApplication::applicationDirPath() + "/../bin/tarvo-modsim", Baud);
    if (!peer)
        peer = ModulePeer::StartPlayed(Baud);
    if (!peer) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    TUartTrx trx;
    FirstTxSink sink;
    trx.CreatLogCtrl(&sink);
    TrOpenCom line;
    line.sComName = peer->Path();
    line.BaudRate = Baud;
    trx.SetTrxParam(line);
    if (!trx.SetIsActive(true)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(peer->Path()));
        return 1;
    }
    std::printf("peer: %s on %s at %u baud\n", qPrintable(peer->Name()), qPrintable(peer->Path()), Baud);

    QStringList signalsSeen;
    QObject::connect(&trx, &TUartTrx::NamedSignal, [&](const QString& s) { signalsSeen << s; });
    TDevice* dev = trx.GetCurrentDev();
    trx.SendStrToDev(dev, "+++");
    WaitFor([&] { return signalsSeen.contains(TUartTrx::SignalGotA); }, 3000);
    trx.SendStrToDev(dev, "a");
    if (!WaitFor([&] { return signalsSeen.contains(TUartTrx::SignalGotOk); }, 3000)) {
        std::fprintf(stderr, "no config-mode handshake\n");
        return 1;
    }

    std::vector<TQueryOrder*> queries;
    for (const char* word : ParamWords)
        queries.push_back(dev->Orders().AddQuery(QString::fromLatin1(word)));
    int replies = 0;
    int succeeded = 0;
    qint64 lastReplyMs = 0;
    trx.RegisterOnRcvQuery([&](TDevice*, TQueryOrder* o) {
        ++replies;
        succeeded += o->OrderStatus() == osSuccess;
        lastReplyMs = sink.clock->elapsed();
    });

    std::printf("\nread all twelve parameters (%d runs)\n", runs);
    std::printf("%5s %10s %10s %10s %8s %6s\n", "run", "tick ms", "total ms", "floor ms", "ratio", "ok");
    std::vector<double> ratios;
    std::vector<qint64> totals, floors;
    QElapsedTimer clock;
    sink.clock = &clock;
    for (int run = 1; run <= runs; ++run) {
        clock.start();
        sink.firstTxMs = -1;
        replies = succeeded = 0;
        for (TQueryOrder* query : queries) {
            query->SetOrderStatus(osUnExecuted);
            dev->Queue().push_back(query);
        }
        WaitFor([&] { return replies == 12; }, 60000);
        const qint64 total = lastReplyMs;
        const qint64 floor = sink.firstTxMs + 12 * TUartTrx::PostSendWaitMs;
        ratios.push_back(double(total) / double(floor));
        totals.push_back(total);
        floors.push_back(floor);
        std::printf("%5d %10lld %10lld %10lld %8.2f %3d/12\n", run, sink.firstTxMs, total, floor,
                    ratios.back(), succeeded);
        // Let the last post-send wait run out before the next round.
        WaitFor([] { return false; }, 300);
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(totals.begin(), totals.end());
    std::sort(floors.begin(), floors.end());
    std::printf("median ratio to floor: %.2f\n", ratios[ratios.size() / 2]);
    PrintFigure(QStringLiteral("serial: read twelve parameters (median of %1)").arg(runs),
                QStringLiteral("%1 ms").arg(totals[totals.size() / 2]),
                QStringLiteral("%1 ms (pacing floor)").arg(floors[floors.size() / 2]),
                Ratio(ratios[ratios.size() / 2]), QStringLiteral("<= 1.05x"));

    std::printf("\nidle open port, %d s\n", idleSeconds);
    const qint64 cpuBefore = CpuMs();
    QElapsedTimer idle;
    idle.start();
    QEventLoop idleLoop;
    QTimer::singleShot(idleSeconds * 1000, &idleLoop, &QEventLoop::quit);
    idleLoop.exec();
    const qint64 cpuMs = CpuMs() - cpuBefore;
    std::printf("cpu %lld ms in %lld ms: %.3f %% of one core (target < 1 %%)\n", cpuMs, idle.elapsed(),
                100.0 * double(cpuMs) / double(idle.elapsed()));
    PrintFigure(QStringLiteral("serial: CPU of the transport, open idle port"),
                Fixed(100.0 * double(cpuMs) / double(idle.elapsed()), 3) + QStringLiteral(" % of a core"),
                QString(), QString(), QStringLiteral("< 1 %"));

    trx.SetIsActive(false);
    return 0;
}

// Log throughput and memory: entries per second through the log controller into the log box,
// against raw QPlainTextEdit inserts of the same lines (one edit block per event-loop turn), and
// resident memory and responsiveness during and after a long flood.
//
//   bench_log [entries=1000000] [per-turn=500]
#include "BenchFigure.h"
#include "uLogBox.h"
#include "uRichEditCtrl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextBlock>
#include <QTimer>
#include <cstdio>

namespace {

long residentKiB()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

QString reply(int i)
{
    return QStringLiteral("+UART:115200,8,1,NONE,NFC  #%1").arg(i);
}

struct Run
{
    double seconds = 0;
    qint64 worstTurnMs = 0;
};

// Feeds `entries` entries, `perTurn` of them per event-loop turn, and measures the longest gap
// between two turns: how long the window would not answer.
Run flood(int entries, int perTurn, const std::function<void(int)>& addEntry,
          const std::function<void()>& endTurn)
{
    Run run;
    QElapsedTimer total, turn;
    total.start();
    for (int i = 0; i < entries;) {
        turn.start();
        for (int k = 0; k < perTurn && i < entries; ++k, ++i)
            addEntry(i);
        endTurn();
        QCoreApplication::processEvents();
        run.worstTurnMs = qMax(run.worstTurnMs, turn.elapsed());
    }
    run.seconds = total.elapsed() / 1000.0;
    return run;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int entries = argc > 1 ? atoi(argv[1]) : 1000000;
    const int perTurn = argc > 2 ? atoi(argv[2]) : 500;
    const int compared = qMin(entries, 100000);

    // The peer: plain inserts of the same two lines per entry, each with its own format, one edit
    // block per turn, trimmed to the same bound.
    QPlainTextEdit raw;
    raw.setReadOnly(true);
    raw.setMaximumBlockCount(TLogBox::MaxLines);
    raw.resize(310, 600);
    raw.show();
    QTextCursor rawCursor(raw.document());
    QTextCharFormat headFormat, messageFormat;
    headFormat.setFontPointSize(8);
    messageFormat.setFontPointSize(12);
    messageFormat.setForeground(QColor(0, 128, 0));
    bool inBlock = false;
    const Run peer = flood(
        compared, perTurn,
        [&](int i) {
            if (!inBlock) {
                rawCursor.movePosition(QTextCursor::End);
                rawCursor.beginEditBlock();
                inBlock = true;
            }
            rawCursor.insertBlock(QTextBlockFormat(), headFormat);
            rawCursor.insertText(QStringLiteral(">[Rx <-][COM3][10:20:30:123][Asc]"), headFormat);
            rawCursor.insertBlock(QTextBlockFormat(), messageFormat);
            rawCursor.insertText(reply(i), messageFormat);
        },
        [&] {
            rawCursor.endEditBlock();
            inBlock = false;
        });

    TLogBox box;
    box.resize(310, 600);
    box.show();
    TRichEditCtrl ctrl(box.sink(), QStringLiteral("COM3"));
    ctrl.SetHeadFilter(DefaultHeadFilter);
    ctrl.SetMsgFontSize(12);
    const long before = residentKiB();
    const auto addEntry = [&](int i) { ctrl.AddRxOk(reply(i), haAsc); };
    const Run ours = flood(compared, perTurn, addEntry, [] {});
    const Run longRun = flood(entries - compared, perTurn, addEntry, [] {});
    const long after = residentKiB();

    std::printf("log: %d entries, %d per event-loop turn, box bound %d lines\n", compared, perTurn,
                TLogBox::MaxLines);
    std::printf("  ours  %8.0f entries/s   worst turn %lld ms\n", compared / ours.seconds,
                static_cast<long long>(ours.worstTurnMs));
    std::printf("  raw   %8.0f entries/s   worst turn %lld ms\n", compared / peer.seconds,
                static_cast<long long>(peer.worstTurnMs));
    std::printf("  ratio %.2fx of raw (reach: >= 0.7x)\n", peer.seconds / ours.seconds);
    std::printf("flood of %d entries (%d lines): resident %ld KiB before, %ld KiB after; worst turn %lld ms; "
                "box holds %d lines\n",
                entries, 2 * entries, before, after, static_cast<long long>(longRun.worstTurnMs),
                box.document()->blockCount());

    PrintFigure(QStringLiteral("log: entries/s, %1 entries").arg(compared), Fixed(compared / ours.seconds, 0),
                Fixed(compared / peer.seconds, 0) + QStringLiteral(" (raw inserts)"),
                Ratio(peer.seconds / ours.seconds), QStringLiteral(">= 0.70x"));
    PrintFigure(QStringLiteral("log: resident memory after %1 entries").arg(entries),
                QStringLiteral("%1 MiB").arg(after / 1024), QString(), QString(), QStringLiteral("< 100 MB"));
    PrintFigure(QStringLiteral("log: longest turn without answer in the flood"),
                QStringLiteral("%1 ms").arg(longRun.worstTurnMs),
                QStringLiteral("%1 ms (raw inserts)").arg(peer.worstTurnMs), QString(),
                QStringLiteral("<= 100 ms"));
    return 0;
}

// What recording costs a provisioning run: tarvo writing one value to a simulated serial module, and
// beside it what keeping that run's record costs the program (opening the station's file, keeping the
// record with a full sync, closing), measured in the same run.
#include "BenchFigure.h"
#include "uRecordWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <vector>

namespace {

constexpr int Runs = 7;

double Median(std::vector<double> AValues)
{
    std::sort(AValues.begin(), AValues.end());
    return AValues[AValues.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    const QString bin = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/");
    const QString link = dir.filePath("tty");
    QProcess simulator;
    simulator.start(bin + QStringLiteral("tarvo-modsim"), {"--link", link, "--state", dir.filePath("state")});
    for (int i = 0; i < 100 && !QFileInfo::exists(link); ++i)
        QThread::msleep(20);
    if (!QFileInfo::exists(link)) {
        std::fprintf(stderr, "the module simulator did not start\n");
        return 1;
    }

    std::vector<double> writes;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        QProcess tarvo;
        tarvo.start(bin + QStringLiteral("tarvo"),
                    {"write", "--port", link, QStringLiteral("CH=%1").arg(10 + i)});
        if (!tarvo.waitForFinished(60000) || tarvo.exitCode() != 0) {
            std::fprintf(stderr, "tarvo write failed: %s\n", tarvo.readAllStandardError().constData());
            return 1;
        }
        writes.push_back(clock.nsecsElapsed() / 1e6);
    }

    std::vector<double> recordings;
    std::vector<double> handOvers;
    for (int i = 0; i < Runs * 3; ++i) {
        TProvisionRecord record =
            TProvisionRecord::Started(TProvisionRecord::KindConfig, QStringLiteral("bench"));
        record.sResult = TProvisionRecord::ResultOk;
        record.Words.append({"CH", "20", "21", "21", "confirmed"});
        QElapsedTimer clock;
        clock.start();
        {
            TRecordWriter writer(LocalRecordsTarget(), std::nullopt);
            QElapsedTimer handOver;
            handOver.start();
            writer.Write(record);
            handOvers.push_back(handOver.nsecsElapsed() / 1e3);
        }
        recordings.push_back(clock.nsecsElapsed() / 1e6);
    }
    simulator.terminate();
    simulator.waitForFinished();

    const double write = Median(writes);
    const double recording = Median(recordings);
    PrintFigure(QStringLiteral("records: tarvo write of one value, serial, with its record (ms)"),
                Fixed(write, 1), QString(), QString(), QString());
    PrintFigure(QStringLiteral("records: keeping one record in the station file (ms)"), Fixed(recording, 2),
                QString(), QString(), QString());
    PrintFigure(QStringLiteral("records: handing a record to the writer thread (us)"),
                Fixed(Median(handOvers), 1), QString(), QString(), QString());
    PrintFigure(QStringLiteral("records: recording's share of the write's wall time"),
                Fixed(100.0 * recording / (write - recording), 2) + QStringLiteral(" %"), QString(),
                QString(), QStringLiteral("< 5 %"));
    return 0;
}

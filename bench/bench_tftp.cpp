// TFTP benchmark: the same 4 MiB file fetched by the same client from our server and from tftpd-hpa,
// both run here on loopback and pinned with taskset, same CPU and across CPUs. Prints seconds per
// fetch (median of several, the two servers in turns) and our time over tftpd-hpa's.
//   bench_tftp                    run everything (needs in.tftpd from the tftpd-hpa package)
//   bench_tftp --serve PORT FILE  our server alone, on 127.0.0.1:PORT (used by the run above)
#include "BenchFigure.h"
#include "uTftpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Divides evenly by 512, so the default case sends 8,192 full blocks and then an empty one that
// marks the end. With 1,468-byte blocks it takes 2,858, the last holding 228 bytes.
constexpr int FileSize = 4 * 1024 * 1024;
constexpr int Runs = 7;
// Both servers run at the same time within a layout, so each needs a port of its own.
constexpr quint16 HpaPort = 16901;
constexpr quint16 OurPort = 16902;

// What the client asks for. The server may decline an option, so Fetch goes by the values that
// come back in the option acknowledgement and not by these.
struct TClientOptions
{
    int BlockSize = 0;  // 0: ask for no option
    int WindowSize = 0; // 0: ask for no option
};

// A minimal RFC 1350 / 2348 / 7440 reader on a plain socket; answers the seconds of one fetch, or a
// negative number when the fetch went wrong.
double Fetch(quint16 APort, const TClientOptions& AOptions)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(APort);
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    TTftpOptions options;
    if (AOptions.BlockSize)
        options.append({"blksize", QString::number(AOptions.BlockSize)});
    if (AOptions.WindowSize)
        options.append({"windowsize", QString::number(AOptions.WindowSize)});
    const QByteArray request = TftpRequestPacket(opRrq, "bench.bin", "octet", options);

    // Runs from just before the request, so the server's work to set up the transfer is part of
    // the time.
    QElapsedTimer clock;
    clock.start();
    sendto(fd, request.constData(), size_t(request.size()), 0, reinterpret_cast<sockaddr*>(&server),
           sizeof server);
    // Larger than a UDP payload can be, so recvfrom cannot cut a datagram short and make it look
    // like the last block.
    std::vector<char> buffer(70000);
    // The protocol's defaults, 512 bytes and one block per acknowledgement, hold unless an option
    // acknowledgement changes them.
    int blockSize = 512, windowSize = 1, inWindow = 0;
    quint16 expected = 1;
    qint64 received = 0;
    // Filled in by recvfrom with the sender of the latest datagram. A TFTP server answers from a
    // port chosen for the transfer, so acknowledgements go to this address and not to APort.
    sockaddr_in peer{};
    auto ack = [&](quint16 ABlock) {
        const QByteArray packet = TftpAckPacket(ABlock);
        sendto(fd, packet.constData(), size_t(packet.size()), 0, reinterpret_cast<sockaddr*>(&peer),
               sizeof peer);
    };
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        // One second of silence before the first block ends the fetch, which is how a port without
        // a server comes to give -1. Later on, the last good block is acknowledged again to get
        // the transfer moving.
        if (poll(&ready, 1, 1000) <= 0) {
            if (received == 0 && expected == 1)
                break;
            ack(quint16(expected - 1)); // lost: ask again from the last whole block
            continue;
        }
        socklen_t peerSize = sizeof peer;
        const ssize_t size =
            recvfrom(fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&peer), &peerSize);
        // Wraps the buffer without copying; the view holds only until the next recvfrom overwrites
        // it.
        const QByteArray datagram = QByteArray::fromRawData(buffer.data(), int(size));
        // The server lists the options it accepted. Acknowledging block 0 confirms them, and the
        // data then starts at block 1.
        if (TftpOpcode(datagram) == opOack) {
            for (const auto& [name, value] : ParseTftpOack(datagram)) {
                if (name == "blksize")
                    blockSize = value.toInt();
                if (name == "windowsize")
                    windowSize = value.toInt();
            }
            ack(0);
            continue;
        }
        // Another opcode, such as an error packet, ends the fetch; the byte count then falls short
        // and the result is -1.
        if (TftpOpcode(datagram) != opData)
            break;
        // A gap or a repeat: with 5 expected and 6 received, block 4 is acknowledged so that the
        // server goes on from 5. The window count restarts because the server starts a new window
        // after that acknowledgement.
        if (TftpBlock(datagram) != expected) {
            ack(quint16(expected - 1));
            inWindow = 0;
            continue;
        }
        // The four bytes taken off are the opcode and the block number.
        received += size - 4;
        ++expected;
        // A block shorter than the agreed size ends the transfer, and an empty one counts as
        // short.
        const bool last = size - 4 < blockSize;
        // Acknowledges once per full window and for the last block. With a window of 64, the 2,858
        // blocks make 44 full windows and a rest of 42, so 45 acknowledgements; a window of 1
        // acknowledges each block. The counter is not advanced for the last block, as nothing
        // follows it.
        if (last || ++inWindow == windowSize) {
            ack(TftpBlock(datagram));
            inWindow = 0;
        }
        if (last)
            break;
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    close(fd);
    // Success is judged by the number of bytes received.
    return received == FileSize ? seconds : -1.0;
}

// A process id of 0 means the calling thread. The servers are separate processes with their own
// pinning from taskset, so this moves the client alone.
void PinThisThread(int ACpu)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(ACpu, &set);
    sched_setaffinity(0, sizeof set, &set);
}

// Needs at least one value. The Runs = 7 fetches give index 3, the fourth smallest.
double Median(std::vector<double> AValues)
{
    std::sort(AValues.begin(), AValues.end());
    return AValues[AValues.size() / 2];
}

// Median seconds of Runs fetches from each port, fetched in turns so that both see the same load;
// negative for a port without a server or with a failed fetch.
std::vector<double> MeasureInTurns(const std::vector<quint16>& APorts, const TClientOptions& AOptions)
{
    // One series per port, in the order of APorts; main relies on that order to tell the servers
    // apart.
    std::vector<std::vector<double>> times(APorts.size());
    for (quint16 port : APorts)
        Fetch(port, AOptions); // warm-up: page cache, first thread
    for (int run = 0; run < Runs; ++run)
        for (size_t i = 0; i < APorts.size(); ++i)
            times[i].push_back(Fetch(APorts[i], AOptions));
    std::vector<double> medians;
    // A failed fetch is negative, so one of them makes the minimum negative and voids the whole
    // series instead of slipping into the median.
    for (const std::vector<double>& series : times)
        medians.push_back(*std::min_element(series.begin(), series.end()) < 0 ? -1.0 : Median(series));
    return medians;
}

// taskset sets the CPU and then becomes the given program, so the returned process is the server
// itself and Stop can signal it. The caller owns it.
std::unique_ptr<QProcess> StartPinned(int ACpu, const QString& AProgram, const QStringList& AArgs)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start("taskset", QStringList{"-c", QString::number(ACpu), AProgram} + AArgs);
    process->waitForStarted();
    QThread::msleep(300); // let it bind
    return process;
}

// Accepts null, which main passes when tftpd-hpa is absent. Asks the server to end, kills it after
// 2 s, and waits in both cases, so the port is free before the next layout starts a server on it.
void Stop(std::unique_ptr<QProcess>& AProcess)
{
    if (!AProcess)
        return;
    AProcess->terminate();
    if (!AProcess->waitForFinished(2000)) {
        AProcess->kill();
        AProcess->waitForFinished();
    }
    AProcess.reset();
}

// Serves AsFile for any requested name. It stays in the event loop until the process is ended from
// outside, and returns 1 if the address cannot be bound.
int Serve(quint16 APort, const QString& AsFile)
{
    TTftpServer server(APort);
    server.SetOnReadFile(
        [&](const QString&, const TPeerInfo&, bool& AGrant, std::unique_ptr<QIODevice>& AStream) {
            // Each request opens its own QFile, so parallel or repeated transfers have separate
            // read positions. The stream takes ownership, and AGrant tells whether the open
            // succeeded.
            auto file = std::make_unique<QFile>(AsFile);
            AGrant = file->open(QIODevice::ReadOnly);
            AStream = std::move(file);
        });
    server.Bindings().SetAddresses({"127.0.0.1"});
    QString error;
    if (!server.Bindings().Activate(&error)) {
        std::fprintf(stderr, "bench_tftp: %s\n", qPrintable(error));
        return 1;
    }
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == "--serve")
        return Serve(quint16(args[2].toUInt()), args[3]);

    // On the PATH first: ./run bench unpacks the package beside the build rather than install a daemon.
    QString hpa = QStandardPaths::findExecutable("in.tftpd");
    if (hpa.isEmpty())
        hpa = QStandardPaths::findExecutable("in.tftpd", {"/usr/sbin", "/sbin"});
    if (hpa.isEmpty())
        std::puts("in.tftpd not found (package tftpd-hpa): only our server is measured");
    QTemporaryDir dir;
    // QTemporaryDir makes the folder for its owner alone; a server running under another account
    // must be able to enter and read it.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                          QFile::ExeGroup);
    const QString path = dir.filePath("bench.bin");
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QByteArray data(FileSize, Qt::Uninitialized);
        // The largest product is about 130 million, which fits an int; the cast keeps the low
        // byte.
        for (int i = 0; i < FileSize; ++i)
            data[i] = char(i * 31 + i / 4093);
        file.write(data);
        file.setPermissions(file.permissions() | QFile::ReadOther);
    }

    struct Layout
    {
        const char* Name;
        int ClientCpu;
        int ServerCpu;
    };
    // With a single CPU only the first layout is possible.
    const int cpus = QThread::idealThreadCount();
    std::vector<Layout> layouts{{"same CPU", 0, 0}};
    if (cpus > 1)
        layouts.push_back({"cross CPU", 0, 1});
    struct Case
    {
        const char* Name;
        TClientOptions Options;
    };
    const Case cases[] = {
        {"512-byte blocks", {}}, {"blksize 1468", {1468, 0}}, {"blksize 1468 windowsize 64", {1468, 64}}};

    std::printf("4 MiB by TFTP over loopback, median of %d fetches, seconds\n", Runs);
    std::printf("%-28s %-10s %10s %10s %8s\n", "case", "layout", "tftpd-hpa", "ours", "ratio");
    // Servers are started anew for each layout because their CPU is fixed at the start.
    for (const Layout& layout : layouts) {
        std::unique_ptr<QProcess> theirs;
        if (!hpa.isEmpty())
            theirs = StartPinned(layout.ServerCpu, hpa,
                                 {"-L", "-s", dir.path(), "-a", QStringLiteral("127.0.0.1:%1").arg(HpaPort)});
        // Runs this same program in its serving mode, so our server is a separate process like the
        // other one.
        auto ours = StartPinned(layout.ServerCpu, QCoreApplication::applicationFilePath(),
                                {"--serve", QString::number(OurPort), path});
        PinThisThread(layout.ClientCpu);
        for (const Case& test : cases) {
            // Ours is last in both lists, so back() finds it with or without tftpd-hpa, while
            // index 0 is theirs only when it runs.
            const std::vector<double> seconds = theirs ? MeasureInTurns({HpaPort, OurPort}, test.Options)
                                                       : MeasureInTurns({OurPort}, test.Options);
            const double hpaSeconds = theirs ? seconds[0] : -1.0;
            const double ourSeconds = seconds.back();
            // The dash stands for a ratio that cannot be formed; the figure below turns it into an
            // empty field.
            const QString ratio = hpaSeconds > 0 && ourSeconds > 0
                                      ? QString::number(ourSeconds / hpaSeconds, 'f', 2)
                                      : QStringLiteral("-");
            std::printf("%-28s %-10s %10.4f %10.4f %8s\n", test.Name, layout.Name, hpaSeconds, ourSeconds,
                        qPrintable(ratio));
            PrintFigure(QStringLiteral("TFTP 4 MiB, %1, %2").arg(test.Name, layout.Name),
                        ourSeconds > 0 ? Fixed(ourSeconds * 1000, 1) + QStringLiteral(" ms")
                                       : QStringLiteral("failed"),
                        hpaSeconds > 0 ? Fixed(hpaSeconds * 1000, 1) + QStringLiteral(" ms (tftpd-hpa)")
                                       : QString(),
                        ratio == QLatin1String("-") ? QString() : ratio + QLatin1Char('x'),
                        QStringLiteral("<= 1.10x"));
        }
        Stop(theirs);
        Stop(ours);
    }
    std::puts("(tftpd-hpa does not know windowsize: it answers such a request block by block)");
    return 0;
}

// Linked into a copy of the program (its own main(), beside its plug-ins) and into a bare Qt window
// for the start-up benchmark. It writes "PAINTED" when the first top-level window has painted and
// flushed its first frame, then closes the windows, which ends the program as a user's close does.
// With --probe-idle=S it first stays S seconds (after opening the serial port, with
// --probe-open-port) and writes "IDLE <cpu ms> <wall ms> <resident KiB> <open pseudo-terminals>".
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <sys/resource.h>

namespace {

// Start-up work that is still queued after the first frame (plug-ins, timers) settles first.
constexpr int SettleMs = 1000;

qint64 ProcessCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

long ResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// The benchmark starts the program with pipes on its standard channels, so a pseudo-terminal
// among its files is the serial port.
int OpenPseudoTerminals()
{
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot))
        count += fd.symLinkTarget().startsWith(QLatin1String("/dev/pts/"));
    return count;
}

int IdleSeconds()
{
    for (const QString& argument : QCoreApplication::arguments())
        if (argument.startsWith(QLatin1String("--probe-idle=")))
            return argument.mid(13).toInt();
    return 0;
}

void Trigger(const char* AActionName)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* action = window->findChild<QAction*>(QLatin1String(AActionName)))
            return action->trigger();
}

class TStartupProbe : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* AObject, QEvent* AEvent) override
    {
        if (!FPainted && AEvent->type() == QEvent::Paint && AObject->isWidgetType() &&
            static_cast<QWidget*>(AObject)->isWindow()) {
            FPainted = true;
            // Queued, so the rest of the frame is painted and flushed first.
            QTimer::singleShot(0, this, &TStartupProbe::FirstFrame);
        }
        return false;
    }

private:
    void FirstFrame()
    {
        std::printf("PAINTED\n");
        std::fflush(stdout);
        const int idleSeconds = IdleSeconds();
        if (idleSeconds <= 0)
            return QApplication::closeAllWindows();
        if (QCoreApplication::arguments().contains(QLatin1String("--probe-open-port")))
            Trigger("ActionUartOpen");
        QTimer::singleShot(SettleMs, this, [this, idleSeconds] {
            const qint64 cpuMs = ProcessCpuMs();
            FIdle.start();
            QTimer::singleShot(idleSeconds * 1000, this, [this, cpuMs] {
                std::printf("IDLE %lld %lld %ld %d\n", ProcessCpuMs() - cpuMs, FIdle.elapsed(), ResidentKiB(),
                            OpenPseudoTerminals());
                std::fflush(stdout);
                QApplication::closeAllWindows();
            });
        });
    }

    bool FPainted = false;
    QElapsedTimer FIdle;
};

void InstallStartupProbe()
{
    qApp->installEventFilter(new TStartupProbe(qApp));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallStartupProbe)

/*
 * Explains a failed open by looking at the port from outside, without opening it. The name becomes
 * a path, the file's state and the processes holding it are gathered, and PortFailureReason picks
 * the first reason that fits. A general sentence stands in when none does.
 */
#include "uPortDiagnosis.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TPortFileState ReadPortFileState(const QString& APath)
{
    TPortFileState state;
    struct stat info = {};
    const QByteArray path = QFile::encodeName(APath);
    // stat follows symbolic links, so a link to a device is judged by the device itself. On
    // failure the state keeps its defaults, with Exists false.
    if (stat(path.constData(), &info) != 0)
        return state;
    state.Exists = true;
    state.CharacterDevice = S_ISCHR(info.st_mode);
    state.Accessible = access(path.constData(), R_OK | W_OK) == 0;
    // A group ID without an entry in the group database is shown as its number.
    if (const struct group* owner = getgrgid(info.st_gid))
        state.Group = QString::fromLocal8Bit(owner->gr_name);
    else
        state.Group = QString::number(info.st_gid);
    return state;
}

QString HolderList(const QList<TPortHolder>& AHolders)
{
    QStringList names;
    for (const TPortHolder& holder : AHolders)
        names << QStringLiteral("%1 (PID %2)").arg(holder.Name).arg(holder.Pid);
    return names.join(QStringLiteral(", "));
}

} // namespace

QString PortDevicePath(const QString& APortName)
{
    return APortName.contains(QLatin1Char('/')) ? APortName : QStringLiteral("/dev/") + APortName;
}

// The order of the tests matters: a missing file also has CharacterDevice and Accessible false, so
// testing those first would give the wrong reason.
QString PortFailureReason(const QString& APath, const TPortFileState& AState,
                          const QList<TPortHolder>& AHolders)
{
    if (!AState.Exists)
        return QStringLiteral("No such port: %1 does not exist (unplugged, or another name).").arg(APath);
    if (!AState.CharacterDevice)
        return QStringLiteral("%1 is not a serial device.").arg(APath);
    if (!AState.Accessible)
        return QStringLiteral("Permission denied: %1 belongs to the group %2; add your user to the %2 group: "
                              "sudo usermod -aG %2 $USER, then log out and in.")
            .arg(APath, AState.Group);
    if (!AHolders.isEmpty())
        return QStringLiteral("%1 is busy: held open by %2.").arg(APath, HolderList(AHolders));
    return {};
}

QList<TPortHolder> ProcessesHoldingFile(const QString& APath, const QString& AProcRoot, qint64 AExcludePid)
{
    QList<TPortHolder> holders;
    // The descriptor links under /proc name the resolved file, so a port given through a symbolic
    // link must be resolved before comparing. The result is empty for a file that does not exist.
    const QString target = QFileInfo(APath).canonicalFilePath();
    if (target.isEmpty())
        return holders;
    const QDir proc(AProcRoot);
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        // Only directories with a numeric name stand for processes; /proc holds others too.
        if (!numeric || pid == AExcludePid)
            continue;
        const QDir fds(proc.filePath(entry + QStringLiteral("/fd")));
        // QDir::System is needed because descriptors on device files are not regular files and
        // would otherwise be left out.
        const QStringList links = fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& link : links) {
            if (QFile::symLinkTarget(fds.filePath(link)) != target)
                continue;
            QFile comm(proc.filePath(entry + QStringLiteral("/comm")));
            const QString name =
                comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
            holders.append({pid, name});
            // One match is enough, so a process with several descriptors on the port is listed
            // once.
            break;
        }
    }
    return holders;
}

QString DiagnosePortOpenFailure(const QString& APortName)
{
    const QString path = PortDevicePath(APortName);
    const QString reason = PortFailureReason(
        path, ReadPortFileState(path),
        ProcessesHoldingFile(path, QStringLiteral("/proc"), QCoreApplication::applicationPid()));
    if (!reason.isEmpty())
        return reason;
    // Reached, for example, when the holder belongs to another user and its descriptors cannot be
    // read.
    return QStringLiteral("%1 could not be opened: it may be locked by another program, or the system "
                          "refused it (see the system log).")
        .arg(path);
}

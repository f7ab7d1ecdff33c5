/*
 * Finds the reason a port failed to open from two sources: the state of its device file and the
 * descriptor links of the processes under /proc. DiagnosePortOpenFailure gathers both and passes
 * them to PortFailureReason, which reads nothing from the system itself and returns the first
 * reason that fits. If none fits, a general sentence is returned instead.
 */
#include "uPortDiagnosis.h"

#include "uTransportRes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The group a port is usually given so that its users may join it.
const QString SerialGroup = QStringLiteral("dialout");

// Whether the device answers as a terminal; a device that will not open is given the benefit of
// the doubt. Opened without waiting for a carrier and without becoming this process's terminal.
bool OpensAsTerminal(const QByteArray& APath)
{
    const int fd = open(APath.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return true;
    const bool terminal = isatty(fd) == 1;
    close(fd);
    return terminal;
}

TPortFileState ReadPortFileState(const QString& APath)
{
    TPortFileState state;
    struct stat info = {};
    const QByteArray path = QFile::encodeName(APath);
    // stat follows symbolic links, so a link to a device is judged by the device. On failure the
    // defaults stand, with Exists false.
    if (stat(path.constData(), &info) != 0)
        return state;
    state.Exists = true;
    state.CharacterDevice = S_ISCHR(info.st_mode);
    state.Terminal = !state.CharacterDevice || OpensAsTerminal(path);
    // The kernel decides here, by the groups this process really has; the mode bits below serve
    // only to word the advice.
    state.Accessible = access(path.constData(), R_OK | W_OK) == 0;
    // An id without an account entry is shown as its number, such as "1001".
    if (const struct passwd* owner = getpwuid(info.st_uid))
        state.Owner = QString::fromLocal8Bit(owner->pw_name);
    else
        state.Owner = QString::number(info.st_uid);
    if (const struct group* owner = getgrgid(info.st_gid))
        state.Group = QString::fromLocal8Bit(owner->gr_name);
    else
        state.Group = QString::number(info.st_gid);
    // Both bits are needed: mode 0660 passes, 0640 does not.
    state.GroupMayUse = (info.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    state.AdminGroup = info.st_gid == 0;
    // Drops the file type bits: 020660 for a character device becomes 0660.
    state.Mode = info.st_mode & 07777;
    return state;
}

// Joining the group helps only where the group may use the port and is one for users; otherwise
// the port needs a group of its own first.
QString PermissionAdvice(const QString& APath, const TPortFileState& AState)
{
    if (AState.GroupMayUse && !AState.AdminGroup)
        return GetResString(resPortJoinGroup).arg(APath, AState.Group);
    // For a port owned by root:root with mode 0600, the group suggested is "dialout", the owner
    // alone is named as having access, and the mode is printed in octal as "0600".
    const QString group = AState.AdminGroup ? SerialGroup : AState.Group;
    const QString who = AState.GroupMayUse
                            ? GetResString(resPortOwnerAndAdmins).arg(AState.Owner, AState.Group)
                            : GetResString(resPortOwnerOnly).arg(AState.Owner);
    return GetResString(resPortGiveGroup)
        .arg(who, APath, QStringLiteral("%1").arg(AState.Mode, 4, 8, QLatin1Char('0')), group);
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

QString PortFailureReason(const QString& APath, const TPortFileState& AState,
                          const QList<TPortHolder>& AHolders)
{
    // Existence comes first because a missing file also has CharacterDevice and Accessible false
    // and would otherwise get one of the later reasons.
    if (!AState.Exists)
        return GetResString(resNoSuchPort).arg(APath);
    if (!AState.CharacterDevice || !AState.Terminal)
        return GetResString(resNotSerialDevice).arg(APath);
    if (!AState.Accessible)
        return PermissionAdvice(APath, AState);
    if (!AHolders.isEmpty())
        return GetResString(resPortBusy).arg(APath, HolderList(AHolders));
    return {};
}

QList<TPortHolder> ProcessesHoldingFile(const QString& APath, const QString& AProcRoot, qint64 AExcludePid)
{
    QList<TPortHolder> holders;
    // The links under /proc name the resolved file, so a port given through a link must be
    // resolved too, or no holder would match.
    const QString target = QFileInfo(APath).canonicalFilePath();
    if (target.isEmpty())
        return holders;
    const QDir proc(AProcRoot);
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        // Only numeric names are processes. This also skips "self", which would list this process
        // again despite AExcludePid.
        if (!numeric || pid == AExcludePid)
            continue;
        const QDir fds(proc.filePath(entry + QStringLiteral("/fd")));
        // QDir::System is needed because the links sought lead to device files, which QDir::Files
        // alone leaves out.
        const QStringList links = fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& link : links) {
            if (QFile::symLinkTarget(fds.filePath(link)) != target)
                continue;
            QFile comm(proc.filePath(entry + QStringLiteral("/comm")));
            // The name file ends in a line feed, hence the trimming. If it cannot be read, the
            // holder is still listed, with an empty name.
            const QString name =
                comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
            holders.append({pid, name});
            // One matching descriptor is enough; a process holding the port several times is
            // listed once.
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
    return GetResString(resPortNotOpened).arg(path);
}

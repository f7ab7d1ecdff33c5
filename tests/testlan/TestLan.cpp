/*
 * Builds a private network out of two namespaces and veth pairs by running the "ip" command, and
 * moves the calling thread between it and the host's namespace. Unavailable() can be asked first,
 * as it tries the needed operations without a TestLan object. The constructor stops at the first
 * failing command, whose output Error() then returns. The Enter methods act on the calling thread
 * alone; other threads already running stay where they are.
 */
#include "TestLan.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace {

const QString NsPrefix = QStringLiteral("tarvotest-");

QString ModuleIf(int ALink)
{
    return QStringLiteral("md%1").arg(ALink);
}

} // namespace

QString TestLan::Unavailable()
{
    if (geteuid() != 0)
        return QStringLiteral("network namespaces need root");
    QProcess ip;
    ip.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("list")});
    if (!ip.waitForFinished(10000) || ip.exitStatus() != QProcess::NormalExit || ip.exitCode() != 0)
        return QStringLiteral("\"ip netns\" is not available");
    // Root inside a container may still be refused namespaces or veth pairs: try both once.
    const QString probe = NsPrefix + QStringLiteral("probe-%1").arg(getpid());
    const auto run = [](const QStringList& args) {
        QProcess step;
        step.start(QStringLiteral("ip"), args);
        return step.waitForFinished(10000) && step.exitStatus() == QProcess::NormalExit &&
               step.exitCode() == 0;
    };
    const bool made = run({"netns", "add", probe});
    const bool veth =
        made && run({"-n", probe, "link", "add", "probe0", "type", "veth", "peer", "name", "probe1"});
    // Deleting the namespace takes both veth ends with it, and comes before the returns below so
    // that a failed veth test is cleaned up too.
    if (made)
        run({"netns", "delete", probe});
    if (!made)
        return QStringLiteral("network namespaces cannot be made here");
    if (!veth)
        return QStringLiteral("veth pairs cannot be made here");
    return QString();
}

// The host namespace is opened while the thread is still in it, so EnterHost() leads back to
// wherever the constructor ran. Close-on-exec keeps the descriptor out of child processes.
TestLan::TestLan(const QList<Link>& ALinks)
    : FsToolNs(NsPrefix + QStringLiteral("tool-%1").arg(getpid()))
    , FsModuleNs(NsPrefix + QStringLiteral("mod-%1").arg(getpid()))
    , FHostNs(open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC))
{
    RemoveStale();
    bool ok = Ip({"netns", "add", FsToolNs}) && Ip({"netns", "add", FsModuleNs}) &&
              Ip({"-n", FsToolNs, "link", "set", "lo", "up"}) &&
              Ip({"-n", FsModuleNs, "link", "set", "lo", "up"});
    for (int i = 0; ok && i < ALinks.size(); ++i) {
        const QString toolIf = QStringLiteral("tl%1").arg(i);
        // Creates both ends at once, the peer directly in the module namespace: link 0 gives tl0
        // on the tool side and md0 on the module side.
        ok = Ip({"-n", FsToolNs, "link", "add", toolIf, "type", "veth", "peer", "name", ModuleIf(i), "netns",
                 FsModuleNs}) &&
             Ip({"-n", FsToolNs, "addr", "add", ALinks[i].ToolCidr, "dev", toolIf}) &&
             AddModuleAddresses(i, ALinks[i].ModuleCidrs) &&
             Ip({"-n", FsToolNs, "link", "set", toolIf, "up"}) &&
             Ip({"-n", FsModuleNs, "link", "set", ModuleIf(i), "up"});
    }
}

TestLan::~TestLan()
{
    // A namespace outlives its name while a thread is still in it, so this thread leaves first.
    EnterHost();
    // Deleting a namespace takes its veth ends with it.
    Ip({"netns", "del", FsToolNs});
    Ip({"netns", "del", FsModuleNs});
    if (FHostNs >= 0)
        close(FHostNs);
}

void TestLan::RemoveStale()
{
    // The captured digits are the owner's process id: tarvotest-mod-4211 goes only when /proc/4211
    // does not exist, which spares the namespaces of test processes still running.
    const QRegularExpression ours(QStringLiteral("^%1(?:tool|mod)-(\\d+)$").arg(NsPrefix));
    for (const QString& name : QDir(QStringLiteral("/run/netns")).entryList(QDir::Files | QDir::System)) {
        const QRegularExpressionMatch match = ours.match(name);
        if (match.hasMatch() && !QFile::exists(QStringLiteral("/proc/") + match.captured(1)))
            QProcess::execute(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("del"), name});
    }
}

bool TestLan::Ip(const QStringList& AArgs, const QByteArray& AInput)
{
    QProcess ip;
    ip.setProcessChannelMode(QProcess::MergedChannels);
    ip.start(QStringLiteral("ip"), AArgs);
    ip.write(AInput);
    // Ends the input, so that "-batch -" stops reading and "ip" can exit.
    ip.closeWriteChannel();
    if (ip.waitForFinished(30000) && ip.exitStatus() == QProcess::NormalExit && ip.exitCode() == 0)
        return true;
    FsError = QStringLiteral("ip %1: %2").arg(AArgs.join(u' '), QString::fromLocal8Bit(ip.readAll()));
    return false;
}

bool TestLan::AddModuleAddresses(int ALink, const QStringList& ACidrs)
{
    QByteArray batch;
    for (const QString& cidr : ACidrs)
        batch += QStringLiteral("addr add %1 dev %2\n").arg(cidr, ModuleIf(ALink)).toLatin1();
    return batch.isEmpty() || Ip({"-n", FsModuleNs, "-batch", "-"}, batch);
}

bool TestLan::EnterNs(const QString& APath)
{
    const int fd = open(QFile::encodeName(APath).constData(), O_RDONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
    if (fd >= 0)
        close(fd);
    return ok;
}

bool TestLan::EnterTool()
{
    return EnterNs(QStringLiteral("/run/netns/") + FsToolNs);
}

bool TestLan::EnterModules()
{
    return EnterNs(QStringLiteral("/run/netns/") + FsModuleNs);
}

bool TestLan::EnterHost()
{
    return FHostNs >= 0 && setns(FHostNs, CLONE_NEWNET) == 0;
}

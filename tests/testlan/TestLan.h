#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A throw-away network for tests: a "tool" namespace and a "module" namespace joined by veth pairs
// with addresses of 198.18.0.0/15, so that broadcasts never reach the machine's real interfaces.
// A thread joins a namespace with Enter...(); sockets it creates afterwards live there, also when
// the thread moves on, and child processes it starts inherit the namespace. The namespaces carry
// the process id in their names; whatever a crashed run left behind is removed by the next run.
class TestLan
{
public:
    // One veth pair: the tool side's address and the module side's addresses, with prefix length.
    struct Link
    {
        QString ToolCidr;
        QStringList ModuleCidrs;
    };

    // Why network tests cannot run here (not root, no "ip netns"); empty when they can.
    static QString Unavailable();

    explicit TestLan(const QList<Link>& ALinks);
    ~TestLan();
    TestLan(const TestLan&) = delete;
    TestLan& operator=(const TestLan&) = delete;

    // Empty when the network is up; else what failed.
    QString Error() const { return FsError; }
    QString ToolNs() const { return FsToolNs; }
    QString ModuleNs() const { return FsModuleNs; }

    bool EnterTool();
    bool EnterModules();
    bool EnterHost();
    // Adds addresses (with prefix length) to the module side of link ALink in one batch.
    bool AddModuleAddresses(int ALink, const QStringList& ACidrs);

    // Runs "ip" with AArgs; false, with the output in Error(), when it fails.
    bool Ip(const QStringList& AArgs, const QByteArray& AInput = QByteArray());

private:
    static void RemoveStale();
    static bool EnterNs(const QString& APath);

    QString FsToolNs;
    QString FsModuleNs;
    QString FsError;
    int FHostNs = -1;
};

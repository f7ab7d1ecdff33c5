/*
 * Runs a throwaway PostgreSQL cluster through its own command line tools, initdb and pg_ctl. The
 * first start finds the tools, makes a temporary folder and creates the cluster in it; later
 * starts reuse that folder. Data, log and socket all lie there, so the folder's path also serves
 * as the host name of each connection. Failing steps leave their reason in FsWhy, and the
 * destructor stops the server before it deletes the folder.
 */
#include "PostgresServer.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <pwd.h>
#include <unistd.h>

namespace {

const char* const ServerUser = "nobody";
const QString DbUser = QStringLiteral("tarvo");

QString FindBinDir()
{
    // Names are sorted as text in reverse, so 17 is tried before 16. A version folder without
    // initdb is skipped.
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    const QStringList found =
        versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QString& version : found)
        if (QFileInfo::exists(versions.filePath(version + QStringLiteral("/bin/initdb"))))
            return versions.filePath(version + QStringLiteral("/bin"));
    const QString inPath = QStandardPaths::findExecutable(QStringLiteral("initdb"));
    return inPath.isEmpty() ? QString() : QFileInfo(inPath).absolutePath();
}

} // namespace

TPostgresServer::~TPostgresServer()
{
    // The server has to be down before its data folder goes. An empty FsFolder must not reach
    // QDir, which would take it for the current directory and delete that.
    Stop();
    if (!FsFolder.isEmpty())
        QDir(FsFolder).removeRecursively();
}

bool TPostgresServer::Run(const QStringList& ACommand)
{
    QStringList command = ACommand;
    command[0] = FsBinDir + QLatin1Char('/') + command[0];
    // As root the call becomes, for example, runuser -u nobody --
    // /usr/lib/postgresql/16/bin/initdb -D and so on. Otherwise takeFirst() below moves the tool's
    // path out of the list, and start() sees just the remaining arguments.
    if (geteuid() == 0)
        command =
            QStringList{QStringLiteral("-u"), QLatin1String(ServerUser), QStringLiteral("--")} + command;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(geteuid() == 0 ? QStringLiteral("runuser") : command.takeFirst(), command);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        FsWhy = QStringLiteral("%1 failed: %2%3")
                    .arg(ACommand.first(), process.errorString(), QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

bool TPostgresServer::Create()
{
    FsBinDir = FindBinDir();
    if (FsBinDir.isEmpty()) {
        FsWhy = QStringLiteral("PostgreSQL's initdb is not installed");
        return false;
    }
    // mkdtemp replaces the X's in place, so it needs a writable buffer. The short path matters
    // too: the path of a Unix socket may hold only about 100 bytes.
    QByteArray folder = QByteArrayLiteral("/tmp/tarvo-pg-XXXXXX");
    if (!mkdtemp(folder.data())) {
        FsWhy = QStringLiteral("no temporary folder");
        return false;
    }
    // Set before the steps that can still fail, so that the destructor removes the folder after a
    // failure as well.
    FsFolder = QString::fromLocal8Bit(folder);
    // mkdtemp gives access to the owner alone, so the server's user could not enter a folder that
    // still belongs to root.
    if (geteuid() == 0) {
        const passwd* user = getpwnam(ServerUser);
        if (!user || chown(folder.constData(), user->pw_uid, user->pw_gid) != 0) {
            FsWhy = QStringLiteral("cannot hand the folder to the user %1").arg(QLatin1String(ServerUser));
            return false;
        }
    }
    // With trust a role connects by its name alone; Target() sets no password.
    return Run({QStringLiteral("initdb"), QStringLiteral("-D"), FsFolder + QStringLiteral("/data"),
                QStringLiteral("-U"), DbUser, QStringLiteral("--auth=trust"), QStringLiteral("-E"),
                QStringLiteral("UTF8"), QStringLiteral("--no-sync")});
}

bool TPostgresServer::Start()
{
    if (FbRunning)
        return true;
    if (FsFolder.isEmpty() && !Create())
        return false;
    // No TCP at all: the socket in the test's folder is the only way in.
    FbRunning = Run({QStringLiteral("pg_ctl"), QStringLiteral("-D"), FsFolder + QStringLiteral("/data"),
                     QStringLiteral("-l"), FsFolder + QStringLiteral("/server.log"), QStringLiteral("-w"),
                     QStringLiteral("-o"),
                     QStringLiteral("-k %1 -h '' -c fsync=off -c max_connections=40").arg(FsFolder),
                     QStringLiteral("start")});
    return FbRunning;
}

bool TPostgresServer::Stop()
{
    if (!FbRunning)
        return true;
    // When pg_ctl fails, FbRunning stays true and a later Stop() tries again. The fast mode
    // disconnects clients instead of waiting for them to leave.
    FbRunning =
        !Run({QStringLiteral("pg_ctl"), QStringLiteral("-D"), FsFolder + QStringLiteral("/data"),
              QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")});
    return !FbRunning;
}

TRecordsTarget TPostgresServer::Target(const QString& AsDatabase, const QString& AsUser) const
{
    TRecordsTarget target;
    target.sDriver = QStringLiteral("QPSQL");
    target.sDatabase = AsDatabase;
    // libpq takes a host that starts with a slash for the folder of a Unix socket.
    target.sHost = FsFolder;
    target.sUser = AsUser.isEmpty() ? DbUser : AsUser;
    return target;
}

bool TPostgresServer::Exec(const QStringList& AStatements, const QString& AsDatabase)
{
    const QString connection = QStringLiteral("tarvo-test-admin");
    // The inner block destroys the query and the database handle first; removeDatabase() would
    // otherwise find the connection still in use.
    bool ok = false;
    {
        const TRecordsTarget target = Target(AsDatabase);
        QSqlDatabase db = QSqlDatabase::addDatabase(target.sDriver, connection);
        db.setHostName(target.sHost);
        db.setUserName(target.sUser);
        db.setDatabaseName(target.sDatabase);
        ok = db.open();
        if (!ok)
            FsWhy = db.lastError().text();
        QSqlQuery query(db);
        // The first failure ends the loop. No transaction is opened here, so the statements before
        // it keep their effect.
        for (int i = 0; ok && i < AStatements.size(); ++i) {
            ok = query.exec(AStatements[i]);
            if (!ok)
                FsWhy = AStatements[i] + QStringLiteral(": ") + query.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

QString TPostgresServer::Url() const
{
    return Target().Display();
}

/*
 * Describes where records are kept, either the local SQLite file found through the environment or
 * a PostgreSQL server named by a URL. Parsing fills one target and leaves through Refused() at the
 * first problem, so the caller gets a complete target or a reason. Display() goes the other way
 * and turns a target back into text. Nothing here opens a database.
 */
#include "uRecordsTarget.h"

#include <QDir>
#include <QUrl>
#include <QUrlQuery>

namespace {

std::optional<TRecordsTarget> Refused(QString* AsError, const QString& AsWhy)
{
    // A caller with no use for the reason may pass null.
    if (AsError)
        *AsError = AsWhy;
    return std::nullopt;
}

} // namespace

QString TRecordsTarget::Display() const
{
    if (!IsServer())
        return sDatabase;
    QString text = QStringLiteral("postgresql://");
    if (!sUser.isEmpty())
        text += sUser + QLatin1Char('@');
    const bool socket = sHost.startsWith(QLatin1Char('/'));
    if (!socket)
        text += sHost;
    if (iPort > 0)
        text += QLatin1Char(':') + QString::number(iPort);
    text += QLatin1Char('/') + sDatabase;
    if (socket)
        text += QStringLiteral("?host=") + sHost;
    return text;
}

TRecordsTarget LocalRecordsTarget()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    TRecordsTarget target;
    target.sDriver = QStringLiteral("QSQLITE");
    target.sDatabase = dataHome + QStringLiteral("/velmar-tarvo-p/records.sqlite");
    return target;
}

std::optional<TRecordsTarget> ParseRecordsUrl(const QString& AsUrl, QString* AsError)
{
    const QUrl url(AsUrl.trimmed(), QUrl::StrictMode);
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("postgresql") && url.scheme() != QLatin1String("postgres")))
        return Refused(AsError, QStringLiteral("\"%1\" is no postgresql://[user@]host[:port]/database URL")
                                    .arg(url.toDisplayString(QUrl::RemovePassword)));
    if (!url.password().isEmpty())
        return Refused(AsError, QStringLiteral("the records URL holds a password; put it in ~/.pgpass (or "
                                               "PGPASSFILE) instead, where only you can read it"));
    TRecordsTarget target;
    target.sDriver = QStringLiteral("QPSQL");
    // The path keeps its leading slash: "/rec" becomes "rec", and a bare "/" becomes empty and is
    // refused below.
    target.sDatabase = url.path().mid(1);
    target.sHost = url.host();
    target.iPort = url.port(-1);
    target.sUser = url.userName();
    const QUrlQuery query(url);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key != QLatin1String("host"))
            return Refused(AsError, QStringLiteral("the records URL has an unknown setting \"%1\"").arg(key));
        // A socket URL has an empty host part, so the check for a missing host has to wait until
        // the query is read.
        target.sHost = value;
    }
    if (target.sDatabase.isEmpty() || target.sDatabase.contains(QLatin1Char('/')))
        return Refused(AsError,
                       QStringLiteral("the records URL names no database (postgresql://host/database)"));
    if (target.sHost.isEmpty())
        return Refused(AsError,
                       QStringLiteral("the records URL names no host (postgresql://host/database, or "
                                      "?host=/folder for a Unix socket)"));
    return target;
}

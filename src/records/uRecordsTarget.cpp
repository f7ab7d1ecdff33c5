#include "uRecordsTarget.h"

#include "uAppPaths.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

// The server client's connection settings a URL may carry: none of them is a secret (password and
// sslpassword are not among them). Paths to files such as sslrootcert name files, not their contents.
const QStringList ClientSettings{"sslmode",
                                 "sslrootcert",
                                 "sslcert",
                                 "sslkey",
                                 "sslcrl",
                                 "sslcrldir",
                                 "sslsni",
                                 "sslcompression",
                                 "ssl_min_protocol_version",
                                 "ssl_max_protocol_version",
                                 "channel_binding",
                                 "gssencmode",
                                 "krbsrvname",
                                 "requirepeer",
                                 "application_name",
                                 "connect_timeout",
                                 "keepalives",
                                 "keepalives_idle",
                                 "keepalives_interval",
                                 "keepalives_count",
                                 "tcp_user_timeout",
                                 "target_session_attrs"};
const QStringList SecretSettings{"password", "sslpassword"};

// The URL as given, for a message about a text that is no URL: a password in it is hidden.
QString ShownText(const QString& AsUrl)
{
    static const QRegularExpression password(QStringLiteral("^([^:/?#]*://[^:@/?#]*):[^@/?#]*@"));
    return QString(AsUrl).replace(password, QStringLiteral("\\1:***@"));
}

std::optional<TRecordsTarget> Refused(QString* AsError, const QString& AsWhy)
{
    // A caller that needs no reason may pass null.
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
    // An IPv6 address in brackets, so its last group is not taken for the port.
    if (!socket)
        text += sHost.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(sHost) : sHost;
    // -1 means the URL gave no port, and none is shown.
    if (iPort > 0)
        text += QLatin1Char(':') + QString::number(iPort);
    text += QLatin1Char('/') + sDatabase;
    QStringList query;
    if (socket)
        query << QStringLiteral("host=") + sHost;
    for (const auto& [name, value] : Options)
        query << name + QLatin1Char('=') + value;
    if (!query.isEmpty())
        text += QLatin1Char('?') + query.join(QLatin1Char('&'));
    return text;
}

QString TRecordsTarget::ClientOptions() const
{
    // Quoted as the client's connection string wants it; the driver takes ';' between settings.
    QStringList options;
    // Each pair is copied, so the replacing leaves Options as it was. Backslashes are doubled
    // before quotes are escaped; the other way round, the backslash added for a quote would be
    // doubled too and the quote would end the value early.
    for (auto [name, value] : Options)
        options << QStringLiteral("%1='%2'").arg(name,
                                                 value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                                                     .replace(QLatin1Char('\''), QStringLiteral("\\'")));
    return options.join(QLatin1Char(';'));
}

TRecordsTarget LocalRecordsTarget()
{
    TRecordsTarget target;
    target.sDriver = QStringLiteral("QSQLITE");
    // This only names the file; neither it nor its folder is created here.
    target.sDatabase = XdgHome("XDG_DATA_HOME", QStringLiteral(".local/share")) +
                       QStringLiteral("/velmar-tarvo-p/records.sqlite");
    return target;
}

std::optional<TRecordsTarget> ParseRecordsUrl(const QString& AsUrl, QString* AsError)
{
    const QString given = AsUrl.trimmed();
    if (given.isEmpty())
        return Refused(AsError, QStringLiteral("the records URL is empty"));
    // Strict mode reports a malformed URL as invalid instead of quietly correcting it.
    const QUrl url(given, QUrl::StrictMode);
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("postgresql") && url.scheme() != QLatin1String("postgres")))
        return Refused(AsError, QStringLiteral("\"%1\" is no postgresql://[user@]host[:port]/database URL")
                                    .arg(ShownText(given)));
    // The message leaves the URL out, so the password is not repeated in it.
    if (!url.password().isEmpty())
        return Refused(AsError, QStringLiteral("the records URL holds a password; put it in ~/.pgpass (or "
                                               "PGPASSFILE) instead, where only you can read it"));
    // A URL without a port gives -1 here, so 0 means that it was written out.
    if (url.port() == 0)
        return Refused(AsError, QStringLiteral("the records URL names port 0; give the server's port, or "
                                               "none for PostgreSQL's own (5432)"));
    TRecordsTarget target;
    target.sDriver = QStringLiteral("QPSQL");
    // Drops the path's leading slash: "/line" gives "line". A missing path gives an empty name,
    // refused below.
    target.sDatabase = url.path().mid(1);
    target.sHost = url.host();
    target.iPort = url.port(-1);
    target.sUser = url.userName();
    const QUrlQuery query(url);
    // Decoded first, so "%2Frun" arrives as "/run" in names and values alike.
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        // Takes the place of a host given before the path; with several, the last one counts.
        if (key == QLatin1String("host")) {
            target.sHost = value;
        } else if (SecretSettings.contains(key)) {
            // Tested before the unknown settings, so the user learns where a password belongs; the
            // message names the setting, not its value.
            return Refused(AsError, QStringLiteral("the records URL holds a password (%1); put it in "
                                                   "~/.pgpass (or PGPASSFILE) instead, where only you can "
                                                   "read it")
                                        .arg(key));
        } else if (!ClientSettings.contains(key)) {
            // The match is exact, so "SSLMODE" is refused as well as a misspelled name.
            return Refused(AsError, QStringLiteral("the records URL has an unknown setting \"%1\"; it takes "
                                                   "host and %2")
                                        .arg(key, ClientSettings.join(QStringLiteral(", "))));
        } else if (value.contains(QLatin1Char(';'))) {
            // ClientOptions joins settings with ';', so the rest of such a value would be read as
            // another setting.
            return Refused(
                AsError,
                QStringLiteral("the records URL's setting %1 holds a ';', which no value may").arg(key));
        } else {
            target.Options.append({key, value});
        }
    }
    // "/line/a" would give "line/a", which is refused too.
    if (target.sDatabase.isEmpty() || target.sDatabase.contains(QLatin1Char('/')))
        return Refused(AsError,
                       QStringLiteral("the records URL names no database (postgresql://host/database)"));
    // Checked only after the loop, since ?host= may have supplied it.
    if (target.sHost.isEmpty())
        return Refused(AsError,
                       QStringLiteral("the records URL names no host (postgresql://host/database, or "
                                      "?host=/folder for a Unix socket)"));
    return target;
}

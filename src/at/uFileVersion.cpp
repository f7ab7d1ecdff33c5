#include "uFileVersion.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

// Linux binaries have no version resource; this stamp stands in for one. Any other bytes that
// happen to match its prefix are skipped, as no version follows them.
extern const char TarvoVersionStamp[];
const char TarvoVersionStamp[] = "\001VelmarTarvoFileVersion=" TARVO_PROJECT_VERSION "\001";

namespace {

QString VersionAfterPrefix(const QByteArray& content, qsizetype from)
{
    constexpr qsizetype longestVersion = 48;
    const qsizetype end = content.indexOf('\001', from);
    if (end < 0 || end - from > longestVersion)
        return QString();
    static const QRegularExpression version(QStringLiteral("^(\\d+)\\.(\\d+)\\.(\\d+)(\\.\\d+)?$"));
    const auto match = version.match(QString::fromLatin1(content.mid(from, end - from)));
    if (!match.hasMatch())
        return QString();
    return QStringLiteral("%1.%2.%3")
        .arg(match.captured(1).toInt())
        .arg(match.captured(2).toInt())
        .arg(match.captured(3).toInt());
}

} // namespace

QString GetFileVersionText(const QString& AsFileName)
{
    // Only regular files: reading a device or a pipe could block for ever.
    if (!QFileInfo(AsFileName).isFile())
        return QString();
    QFile file(AsFileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const uchar* mapped = file.map(0, file.size());
    const QByteArray content =
        mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), file.size()) : file.readAll();

    const QByteArray stamp(TarvoVersionStamp);
    const QByteArray prefix = stamp.left(stamp.indexOf('=') + 1);
    for (qsizetype at = content.indexOf(prefix); at >= 0; at = content.indexOf(prefix, at + 1)) {
        const QString version = VersionAfterPrefix(content, at + prefix.size());
        if (!version.isEmpty())
            return version;
    }
    return QString();
}

QString GetBuildVersionText()
{
    const QByteArray stamp(TarvoVersionStamp);
    return VersionAfterPrefix(stamp, stamp.indexOf('=') + 1);
}

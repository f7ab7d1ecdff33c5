// A station that writes COUNT records tagged TAG as fast as it can, printing "kept ID" as each is kept
// in the station's file, and ends when every record has reached the server (exit 0) or the wait is
// over (exit 1). Usage: records-writer TAG COUNT [SERVER-URL]
#include "uRecordWriter.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const QString tag = args[1];
    const int count = args[2].toInt();
    std::optional<TRecordsTarget> server;
    if (args.size() > 3) {
        QString why;
        server = ParseRecordsUrl(args[3], &why);
        if (!server) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            return 2;
        }
    }
    TRecordWriter writer(LocalRecordsTarget(), server, 200);
    QObject::connect(&writer, &TRecordWriter::Kept, [](const QString& AsId) {
        std::printf("kept %s\n", qPrintable(AsId));
        std::fflush(stdout);
    });
    QObject::connect(&writer, &TRecordWriter::Problem,
                     [](const QString& AsText) { std::fprintf(stderr, "%s\n", qPrintable(AsText)); });
    for (int i = 0; i < count; ++i) {
        TProvisionRecord record =
            TProvisionRecord::Started(TProvisionRecord::KindConfig, QStringLiteral("test"));
        record.sMac = tag;
        record.sNodeId = QString::number(i);
        record.sResult = TProvisionRecord::ResultOk;
        record.Words.append({QStringLiteral("CH"), QStringLiteral("20"), QStringLiteral("21"),
                             QStringLiteral("21"), QStringLiteral("confirmed")});
        writer.Write(record);
    }
    return writer.Flush(45000) ? 0 : 1;
}

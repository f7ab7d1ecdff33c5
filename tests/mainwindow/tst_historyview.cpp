// The History view shows the records the line's server refused: on their own under "Not delivered",
// each with the server's reason.
#include "uHistoryView.h"
#include "uRecordStore.h"

#include <QComboBox>
#include <QTableWidget>
#include <QtTest>

// The records go through a real local store: the test keeps and unqueues them there, and the view
// then reads them back for its table, its filter and its CSV export.
class TestHistoryView : public QObject
{
    Q_OBJECT
private slots:
    void refusedRecordsShowWithTheServersReason()
    {
        TProvisionRecord delivered = TProvisionRecord::Started(TProvisionRecord::KindConfig, "tarvo");
        delivered.sResult = TProvisionRecord::ResultOk;
        TProvisionRecord refused = TProvisionRecord::Started(TProvisionRecord::KindConfig, "tarvo");
        refused.sResult = TProvisionRecord::ResultOk;
        // The Chinese text lies outside Latin-1, which fits the reason the server gives below.
        refused.sError = QStringLiteral("固件");
        {
            // The block ends the store object before the view is made, so the view can show only
            // what was really stored.
            TRecordStore station;
            QVERIFY(station.Open(LocalRecordsTarget()));
            QVERIFY(station.Keep({delivered, refused}, true));
            const QList<TQueuedRecord> queued = station.Queued(2);
            // Only the refused record's id is listed with a reason. The delivered one leaves the
            // queue without any, and so its cell is empty below.
            QVERIFY(station.Unqueue(queued.last().iSeq, {{refused.sId, "no equivalent in encoding LATIN1"}}));
        }
        THistoryView view;
        auto* table = view.findChild<QTableWidget*>("tblHistory");
        auto* result = view.findChild<QComboBox*>("cbxHistoryResult");
        // The reason is expected in the last column, here and in the CSV.
        const int reasonColumn = table->columnCount() - 1;
        QCOMPARE(table->horizontalHeaderItem(reasonColumn)->text(), QStringLiteral("Not delivered"));
        view.Refresh();
        QCOMPARE(table->rowCount(), 2);
        // Newest first.
        QCOMPARE(table->item(0, reasonColumn)->text(), QStringLiteral("no equivalent in encoding LATIN1"));
        QCOMPARE(table->item(1, reasonColumn)->text(), QString());
        // Choosing the filter refills the table by itself; Refresh() is not called again.
        result->setCurrentIndex(result->findText(QStringLiteral("Not delivered")));
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(view.Shown().first().sId, refused.sId);
        QVERIFY(view.ExportCsv("undelivered.csv"));
        QFile csv("undelivered.csv");
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // Without trimmed() the final line break would leave an empty last piece, and last() would
        // not be the record.
        const QList<QByteArray> lines = csv.readAll().trimmed().split('\n');
        QVERIFY(lines.first().endsWith(",undelivered"));
        QVERIFY(lines.last().contains("no equivalent in encoding LATIN1"));
    }
};

QTEST_MAIN(TestHistoryView)
#include "tst_historyview.moc"

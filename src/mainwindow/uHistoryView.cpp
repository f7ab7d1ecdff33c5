/*
 * Shows provisioning records in a filtered table and writes the same records to a CSV file. Each
 * change of a filter, and the refresh button, leads to Refresh, which builds a filter from the
 * widgets, reads the local record store anew and fills both FRecords and the table. ExportCsv
 * writes FRecords as last read and does not query the store again. The result box works by
 * position: the order in which Translate fills it is the order Refresh relies on.
 */
#include "uHistoryView.h"

#include "uHistoryRes.h"
#include "uRecordStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Position of the undelivered entry in the result box; it must follow the order of the items
// Translate adds.
constexpr int UndeliveredChoice = 3;

// A word of a record as the table shows it: the kinds and results records name, in the current
// language; anything else as recorded.
QString ShownWord(const QString& AsWord)
{
    // The list is built once but holds pointers to the resource strings, not their texts, so each
    // lookup still gives the current language.
    static const QList<std::pair<QString, const TResString*>> words{
        {TProvisionRecord::KindConfig, &resHistoryKindConfig},
        {TProvisionRecord::KindRead, &resHistoryKindRead},
        {TProvisionRecord::KindUpgrade, &resHistoryKindUpgrade},
        {TProvisionRecord::ResultOk, &resHistoryResultOk},
        {QStringLiteral("failed"), &resHistoryResultFailed},
        {QStringLiteral("no answer"), &resHistoryResultNoAnswer},
        {QStringLiteral("no link"), &resHistoryResultNoLink},
        {QStringLiteral("bad value"), &resHistoryResultBadValue},
        {QStringLiteral("interrupted"), &resHistoryResultInterrupted},
        {QStringLiteral("stopped"), &resHistoryResultStopped}};
    for (const auto& [word, text] : words)
        if (word == AsWord)
            return GetResString(*text);
    return AsWord;
}

} // namespace

THistoryView::THistoryView(QWidget* AParent)
    : QDialog(AParent)
    , edtMac(new QLineEdit(this))
    , chkSince(new QCheckBox(this))
    , edtSince(new QDateEdit(QDate::currentDate(), this))
    , cbxResult(new QComboBox(this))
    , btnRefresh(new QPushButton(this))
    , btnExport(new QPushButton(this))
    , tblRecords(new QTableWidget(this))
{
    setObjectName(QStringLiteral("frmHistory"));
    edtMac->setObjectName(QStringLiteral("edtHistoryMac"));
    chkSince->setObjectName(QStringLiteral("chkHistorySince"));
    edtSince->setObjectName(QStringLiteral("edtHistorySince"));
    cbxResult->setObjectName(QStringLiteral("cbxHistoryResult"));
    btnRefresh->setObjectName(QStringLiteral("btnHistoryRefresh"));
    btnExport->setObjectName(QStringLiteral("btnHistoryExport"));
    tblRecords->setObjectName(QStringLiteral("tblHistory"));
    edtSince->setCalendarPopup(true);
    edtSince->setEnabled(false);
    edtMac->setClearButtonEnabled(true);
    tblRecords->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblRecords->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblRecords->horizontalHeader()->setStretchLastSection(true);
    tblRecords->verticalHeader()->hide();

    auto* filters = new QHBoxLayout;
    filters->addWidget(edtMac, 1);
    filters->addWidget(chkSince);
    filters->addWidget(edtSince);
    filters->addWidget(cbxResult);
    filters->addWidget(btnRefresh);
    filters->addWidget(btnExport);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(tblRecords);
    resize(960, 480);
    // Fills the result box and sets the column count, both of which Refresh needs. The signals are
    // connected only afterwards, so building the dialog reads no records.
    Translate();

    connect(chkSince, &QCheckBox::toggled, edtSince, &QWidget::setEnabled);
    connect(chkSince, &QCheckBox::toggled, this, &THistoryView::Refresh);
    connect(edtSince, &QDateEdit::dateChanged, this, &THistoryView::Refresh);
    connect(cbxResult, &QComboBox::currentIndexChanged, this, &THistoryView::Refresh);
    // Fires on Enter or when the focus leaves, so the store is not read at every keystroke.
    connect(edtMac, &QLineEdit::editingFinished, this, &THistoryView::Refresh);
    connect(btnRefresh, &QPushButton::clicked, this, &THistoryView::Refresh);
    connect(btnExport, &QPushButton::clicked, this, &THistoryView::ExportClicked);
}

void THistoryView::Translate()
{
    setWindowTitle(GetResString(resCptHistory));
    edtMac->setPlaceholderText(GetResString(resCptHistoryMac));
    chkSince->setText(GetResString(resCptHistorySince));
    // Clearing and refilling the box changes its index; unblocked, those changes would run Refresh
    // in the middle of the rebuild.
    const QSignalBlocker quiet(cbxResult);
    // The index is -1 while the box is still empty, on the first call; that becomes 0, all
    // results. Later calls keep the user's choice.
    const int result = qMax(0, cbxResult->currentIndex());
    cbxResult->clear();
    cbxResult->addItems({GetResString(resCptHistoryAll), GetResString(resCptHistoryPassed),
                         GetResString(resCptHistoryFailed), GetResString(resCptHistoryUndelivered)});
    cbxResult->setCurrentIndex(result);
    btnRefresh->setText(GetResString(resCptHistoryRefresh));
    btnExport->setText(GetResString(resCptHistoryExport));
    // Nine names split at the commas and one added make ten columns, matching the ten cells
    // Refresh builds for a row. A translation must keep the number of commas and the order.
    const QStringList columns = GetResString(resHistoryColumns).split(QLatin1Char(',')) +
                                QStringList{GetResString(resHistoryColumnUndelivered)};
    tblRecords->setColumnCount(int(columns.size()));
    tblRecords->setHorizontalHeaderLabels(columns);
}

void THistoryView::Refresh()
{
    TRecordFilter filter;
    // The MAC as typed, with or without separators, in either case.
    filter.sMac = edtMac->text().remove(QRegularExpression(QStringLiteral("[^0-9A-Fa-f]"))).toUpper();
    if (chkSince->isChecked())
        filter.Since = edtSince->date().startOfDay();
    // The choices: every result, passed, failed, then those the line's server refused.
    filter.bUndelivered = cbxResult->currentIndex() == UndeliveredChoice;
    // The first three positions are cast straight to TResult, so the box and that enum must keep
    // the same order. Position 3 is no result of its own: it asks for any result and leaves the
    // choosing to bUndelivered.
    filter.Result =
        filter.bUndelivered ? TRecordFilter::TResult::Any : TRecordFilter::TResult(cbxResult->currentIndex());
    TRecordStore store;
    // Without a value when the store does not open or the search gives none, which brings the
    // warning below. An empty list is a valid answer and only leaves the table empty.
    std::optional<QList<TProvisionRecord>> found;
    if (store.Open(LocalRecordsTarget()))
        found = store.Find(filter);
    // Replaced even after a failure, so that an export cannot write records the table no longer
    // shows.
    FRecords = found.value_or(QList<TProvisionRecord>{});
    tblRecords->setRowCount(0);
    if (!found) {
        QMessageBox::warning(this, windowTitle(), GetResString(resHistoryNotRead).arg(store.LastError()));
        return;
    }
    tblRecords->setRowCount(int(FRecords.size()));
    // Newest first, as a technician looks for the last thing done.
    for (int row = 0; row < FRecords.size(); ++row) {
        // With three records, row 0 shows FRecords[2] and row 2 shows FRecords[0]. This counts on
        // Find giving the oldest first; FRecords itself keeps that order for the export.
        const TProvisionRecord& record = FRecords[FRecords.size() - 1 - row];
        const QStringList cells{record.Time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                record.sStation,
                                record.sTool,
                                ShownWord(record.sKind),
                                record.sMac,
                                record.sLink,
                                record.sVersion,
                                ShownWord(record.sResult),
                                record.sError,
                                record.sUndelivered};
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // Colour belongs to the single item, so every cell of a record that did not pass is
            // set to make the whole row red.
            if (!record.Passed())
                item->setForeground(Qt::red);
            // The table takes ownership of the item and deletes it when the rows are cleared.
            tblRecords->setItem(row, column, item);
        }
    }
    tblRecords->resizeColumnsToContents();
}

bool THistoryView::ExportCsv(const QString& AsFileName)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves an existing file as it was.
    QSaveFile file(AsFileName);
    if (file.open(QIODevice::WriteOnly) && file.write(RecordsCsv(FRecords)) >= 0 && file.commit())
        return true;
    QMessageBox::warning(this, windowTitle(), GetResString(resHistoryNotSaved).arg(file.errorString()));
    return false;
}

void THistoryView::ExportClicked()
{
    const QString name =
        QFileDialog::getSaveFileName(this, GetResString(resCptHistoryExport), QStringLiteral("records.csv"),
                                     QStringLiteral("CSV (*.csv)"));
    // The name is empty when the user cancels the dialog.
    if (!name.isEmpty())
        ExportCsv(name);
}

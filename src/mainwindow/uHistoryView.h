#pragma once

#include "uProvisionRecord.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The station's provisioning records as a table, filtered by MAC, a first day and the result, and
// exported as CSV.
class THistoryView : public QDialog
{
    Q_OBJECT
public:
    explicit THistoryView(QWidget* AParent = nullptr);

    // Reads the records again with the filter shown.
    void Refresh();
    bool ExportCsv(const QString& AsFileName);
    const QList<TProvisionRecord>& Shown() const { return FRecords; }

private:
    void Translate();
    void ExportClicked();

    QLineEdit* edtMac;
    QCheckBox* chkSince;
    QDateEdit* edtSince;
    QComboBox* cbxResult;
    QPushButton* btnRefresh;
    QPushButton* btnExport;
    QTableWidget* tblRecords;
    QList<TProvisionRecord> FRecords;
};

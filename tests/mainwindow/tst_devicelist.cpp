// The network device list: rows, selection mirrored into devices, clicks, find, clear.
#include "uDevice.h"
#include "uDeviceListBox.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

// Every test starts from the same three devices, added by init() in a shown box. The tests then
// act as a user would, with clicks and keys on controls found by object name, and check both the
// rows and the TDevices collection, since a tick in the list has to arrive in the device.
class TestDeviceList : public QObject
{
    Q_OBJECT

    std::unique_ptr<TDevices> devices;
    // Declared after the collection so that it is destroyed first, because the box is given a
    // plain pointer to the collection. cleanup() keeps the same order.
    std::unique_ptr<TDeviceListBox> box;

    // The fields are filled in before DoNewDev passes the device to the box, so the new row can
    // show them at once.
    TDevice* addDevice(const QString& ip, const QString& mac, const QString& name)
    {
        TDevice* device = devices->Add();
        device->SetDsIp(ip);
        device->SetDsMac(mac);
        device->SetDsName(name);
        device->SetDsVer("V1.0.2");
        box->DoNewDev(device);
        return device;
    }

    QTreeWidget* list() const { return box->List(); }

    // Sends a real mouse click to the viewport, five pixels into the column and halfway down the
    // row. Both positions are in viewport coordinates, so the row and column must be laid out and
    // in view.
    void clickRow(int row, int column)
    {
        QTreeWidgetItem* item = list()->topLevelItem(row);
        QRect cell = list()->visualItemRect(item);
        const int left = list()->header()->sectionViewportPosition(column);
        const QPoint point(left + 5, cell.center().y());
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, point);
    }

    QLineEdit* findBox() const { return box->findChild<QLineEdit*>("cxTextEditPos"); }

private slots:
    void init()
    {
        devices = std::make_unique<TDevices>();
        box = std::make_unique<TDeviceListBox>();
        box->resize(420, 400);
        box->SetDevices(devices.get());
        box->show();
        // Clicks need a window that is laid out and on screen. A failure here makes QtTest skip
        // the test function.
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        addDevice("198.18.1.10", "0A1B2C3D4E5F", "Gateway");
        addDevice("198.18.1.11", "0A1B2C3D4E60", "Meter");
        addDevice("198.18.1.12", "0A1B2C3D4E61", "Pump");
    }
    void cleanup()
    {
        box.reset();
        devices.reset();
    }

    void rowsShowTheDevicesInArrivalOrder()
    {
        // The operations caption is set by the first show, in the current language (here none).
        QCOMPARE(list()->headerItem()->text(5), QString("Operation"));
        // Column 0 holds the tick; after it come address, name, MAC and version. The column
        // numbers passed to clickRow() follow this order.
        QCOMPARE(list()->topLevelItemCount(), 3);
        QCOMPARE(list()->topLevelItem(0)->text(1), QString("198.18.1.10"));
        QCOMPARE(list()->topLevelItem(2)->text(2), QString("Pump"));
        QCOMPARE(list()->topLevelItem(1)->text(3), QString("0A1B2C3D4E60"));
        QCOMPARE(list()->topLevelItem(1)->text(4), QString("V1.0.2"));
    }

    void autoSingleLeavesExactlyTheClickedDevice()
    {
        QVector<TDevice*> queries;
        connect(box.get(), &TDeviceListBox::QueryRequested, this,
                [&](TDevice* device) { queries << device; });
        // With all three ticked first, the click has to clear the other two; starting from none,
        // the test could not tell this from an ordinary tick.
        box->CheckAllDevs(TDeviceListBox::cmAll);
        box->findChild<QCheckBox*>("cxCheckBoxAutoSingle")->setChecked(true);
        // Column 2 is outside the tick column, so the click also asks for a query of the device.
        clickRow(1, 2);
        QCOMPARE(devices->SelectedCount(), 1);
        QVERIFY(devices->GetItem(1)->DbChecked());
        QCOMPARE(queries, QVector<TDevice*>{devices->GetItem(1)});
    }

    void selColumnTogglesAndOtherColumnsQuery()
    {
        QVector<TDevice*> queries;
        connect(box.get(), &TDeviceListBox::QueryRequested, this,
                [&](TDevice* device) { queries << device; });
        QSignalSpy changes(box.get(), &TDeviceListBox::SelectionChanged);
        // A click in column 0 only flips the tick: one change signal and no query.
        clickRow(2, 0);
        QVERIFY(devices->GetItem(2)->DbChecked());
        QCOMPARE(devices->SelectedCount(), 1);
        QCOMPARE(queries.count(), 0);
        QCOMPARE(changes.count(), 1);
        clickRow(2, 0);
        QVERIFY(!devices->GetItem(2)->DbChecked());
        // A click in any column tested other than the first does the reverse: the device is
        // queried and its tick stays as it was.
        clickRow(0, 3);
        QCOMPARE(queries, QVector<TDevice*>{devices->GetItem(0)});
        QCOMPARE(devices->SelectedCount(), 0);
    }

    void checkAllModes()
    {
        // Ticking row 0 alone gives the inversion a mixed start: {0} becomes {1, 2}.
        clickRow(0, 0);
        box->CheckAllDevs(TDeviceListBox::cmInvert);
        QVERIFY(!devices->GetItem(0)->DbChecked());
        QVERIFY(devices->GetItem(1)->DbChecked());
        QVERIFY(devices->GetItem(2)->DbChecked());
        box->findChild<QPushButton*>("cxButton8")->click();
        QCOMPARE(devices->SelectedCount(), 3);
        box->CheckAllDevs(TDeviceListBox::cmNone);
        QCOMPARE(devices->SelectedCount(), 0);
    }

    // "2c3d" occurs in all three MAC addresses, so each step has one more row to go to: typing
    // finds row 0, Return row 1, the button row 2. After that there is no further match.
    void findIgnoresCaseAndNeverWraps()
    {
        findBox()->setFocus();
        findBox()->selectAll();
        QTest::keyClicks(findBox(), "2c3d");
        QCOMPARE(list()->currentItem(), list()->topLevelItem(0));
        QTest::keyClick(findBox(), Qt::Key_Return);
        QCOMPARE(list()->currentItem(), list()->topLevelItem(1));
        box->findChild<QPushButton*>("cxButtonFindNext")->click();
        QCOMPARE(list()->currentItem(), list()->topLevelItem(2));
        box->FindNext(); // nothing after the last row: the selection stays
        QCOMPARE(list()->currentItem(), list()->topLevelItem(2));
        QVERIFY(list()->topLevelItem(2)->isSelected());

        // Selecting the old text makes the typed word replace it instead of being added to it.
        findBox()->selectAll();
        QTest::keyClicks(findBox(), "pump");
        QCOMPARE(list()->currentItem(), list()->topLevelItem(2));
    }

    void clearEmptiesRowsAndCollection()
    {
        box->findChild<QPushButton*>("cxButtonClearLvDevs")->click();
        QCOMPARE(list()->topLevelItemCount(), 0);
        QCOMPARE(devices->Count(), 0);
        // The second click runs against an empty list and an empty collection, the case in which
        // there is no row or current device to work on.
        box->findChild<QPushButton*>("cxButtonClearLvDevs")->click(); // nothing left: still fine
        QCOMPARE(devices->Count(), 0);
        QCOMPARE(box->MenuDevice(), nullptr);
    }
};

QTEST_MAIN(TestDeviceList)
#include "tst_devicelist.moc"

#pragma once

#include <QGroupBox>

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDevice;
class TDevices;

// The network device list: one row per device found by a search, a hidden check state per row that
// is mirrored into the device's selection, the find box, and the device menu.
class TDeviceListBox : public QGroupBox
{
    Q_OBJECT
public:
    enum TCheckMode
    {
        cmNone,
        cmInvert,
        cmAll
    };

    explicit TDeviceListBox(QWidget* parent = nullptr);
    ~TDeviceListBox() override;

    // The transport's device collection the rows refer to; the rows are emptied first.
    void SetDevices(TDevices* devices);
    void Clear();

    void DoNewDev(TDevice* device);
    void CheckAllDevs(TCheckMode mode);
    void FindFirst();
    void FindNext();

    QTreeWidget* List() const { return cxListViewDevs; }
    QSize sizeHint() const override;
    // The device menu's texts in the active language.
    void Translate();
    QMenu* DeviceMenu() const { return dxBarPopupMenuLv; }
    // The device the open device menu was shown for; nullptr when it is no longer in the collection.
    TDevice* MenuDevice() const;

signals:
    // A row's check state changed and was mirrored into its device.
    void SelectionChanged();
    void QueryRequested(TDevice* device);
    void UpgradeRequested(TDevice* device);
    // The find box's edit is complete (Enter or focus leaving it).
    void FindTextEdited(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void SetRowChecked(QTreeWidgetItem* row, bool checked);
    void ListMouseUp(const QPoint& position);
    void ShowDeviceMenu(const QPoint& position);
    void Find(int fromRow);
    void cxButtonClearLvDevsClick();

    TDevices* devices = nullptr;
    QTreeWidget* cxListViewDevs;
    QLineEdit* cxTextEditPos;
    QPushButton* cxButtonFindNext;
    QPushButton* cxButtonClearLvDevs;
    QPushButton* cxButton8;
    QPushButton* cxButton4;
    QCheckBox* cxCheckBoxAutoSingle;
    QMenu* dxBarPopupMenuLv;
    QAction* menuTitle;
    QString menuMac;
};

/*
 * Shows devices as rows of a tree, with a find box above and selection buttons below. Each row
 * keeps a check flag and a pointer to its device, which it does not own. Clicks and buttons change
 * the flag through SetRowChecked, which passes it on to the device and announces the change.
 * Parameter queries and upgrades are only requested by signal, while the web page is opened from
 * here. Because rows point at devices, they have to be emptied before the collection behind them
 * is cleared or exchanged.
 */
#include "uDeviceListBox.h"

#include "uDevice.h"
#include "uMainRes.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Logical column numbers, in the order of the header labels. Loops from colIp to colVer cover the
// device texts, so those four must stay adjacent.
enum TColumn
{
    colSel,
    colIp,
    colName,
    colMac,
    colVer,
    colOperation
};

// Both values are stored in the row's colSel cell, under roles the view does not draw.
constexpr int DeviceRole = Qt::UserRole;
constexpr int CheckedRole = Qt::UserRole + 1;

// The row's mark: image 1 for a selected device, image 0 for one that is not.
QIcon markImage(bool selected)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(7, 7, 18, 18), 3, 3);
    if (selected) {
        p.setPen(QPen(QColor(46, 139, 87), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(10, 16), QPointF(15, 21), QPointF(23, 10)}));
    }
    return QIcon(pixmap);
}

// Turns the integer stored by DoNewDev back into the pointer. It is usable only as long as the
// device itself exists.
TDevice* deviceOf(const QTreeWidgetItem* row)
{
    return reinterpret_cast<TDevice*>(row->data(colSel, DeviceRole).value<quintptr>());
}

bool rowChecked(const QTreeWidgetItem* row)
{
    return row->data(colSel, CheckedRole).toBool();
}

QString searchableText(const QTreeWidgetItem* row)
{
    // The line break between the fields keeps a match within one column: a name ending in "A1"
    // followed by a MAC starting with "B2" is not found by "A1B2". Upper case here and in Find
    // makes the search ignore case.
    return QStringList{row->text(colIp), row->text(colName), row->text(colMac), row->text(colVer)}
        .join(QLatin1Char('\n'))
        .toUpper();
}

} // namespace

TDeviceListBox::TDeviceListBox(QWidget* parent)
    : QGroupBox(QStringLiteral("设备列表"), parent)
{
    setObjectName(QStringLiteral("cxGroupBoxDevs"));
    auto* layout = new QVBoxLayout(this);

    auto* findRow = new QHBoxLayout;
    // A grey hint in the window's language rather than a text to delete before typing.
    cxTextEditPos = new QLineEdit(this);
    cxTextEditPos->setObjectName(QStringLiteral("cxTextEditPos"));
    cxTextEditPos->setFrame(false);
    // Lets eventFilter select the whole text when the box is clicked.
    cxTextEditPos->installEventFilter(this);
    cxButtonFindNext = new QPushButton(this);
    cxButtonFindNext->setObjectName(QStringLiteral("cxButtonFindNext"));
    cxButtonFindNext->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    findRow->addWidget(cxTextEditPos, 1);
    findRow->addWidget(cxButtonFindNext);
    layout->addLayout(findRow);

    cxListViewDevs = new QTreeWidget(this);
    cxListViewDevs->setObjectName(QStringLiteral("cxListViewDevs"));
    cxListViewDevs->setRootIsDecorated(false);
    cxListViewDevs->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxListViewDevs->setSelectionMode(QAbstractItemView::SingleSelection);
    cxListViewDevs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxListViewDevs->setContextMenuPolicy(Qt::CustomContextMenu);
    cxListViewDevs->setToolTip(QStringLiteral("右键点击设备"));
    // The operations caption comes with the first show (showEvent): it is the list's one text that
    // no language replaces, and measuring it for a list that is never shown would load a Chinese font
    // at every start in another language.
    cxListViewDevs->setHeaderLabels({"选中", "IP", "名称", "MAC", "版本", QString()});
    QHeaderView* header = cxListViewDevs->header();
    // The spare width is meant for the name column, which stretches below, not for the last one.
    header->setStretchLastSection(false);
    header->resizeSection(colSel, 38);
    header->resizeSection(colIp, 100);
    header->setSectionResizeMode(colName, QHeaderView::Stretch);
    // Twelve hex digits must stay readable whatever the font.
    header->resizeSection(colMac,
                          std::max(90, fontMetrics().horizontalAdvance(QStringLiteral("0A1B2C3D4E5F")) + 12));
    header->resizeSection(colVer, 60);
    // The operations column has no width: hidden, its untranslated caption never shows.
    header->resizeSection(colOperation, 0);
    cxListViewDevs->setColumnHidden(colOperation, true);
    for (int column = colIp; column <= colVer; ++column)
        cxListViewDevs->headerItem()->setTextAlignment(column, Qt::AlignCenter);
    // An item view receives its mouse events on the viewport, so a filter on the tree itself would
    // miss the clicks.
    cxListViewDevs->viewport()->installEventFilter(this);
    layout->addWidget(cxListViewDevs, 1);

    auto* buttons = new QHBoxLayout;
    cxCheckBoxAutoSingle = new QCheckBox(QStringLiteral("自动单选"), this);
    cxCheckBoxAutoSingle->setObjectName(QStringLiteral("cxCheckBoxAutoSingle"));
    cxButton8 = new QPushButton(QStringLiteral("全选"), this);
    cxButton8->setObjectName(QStringLiteral("cxButton8"));
    cxButton4 = new QPushButton(QStringLiteral("反选"), this);
    cxButton4->setObjectName(QStringLiteral("cxButton4"));
    cxButtonClearLvDevs = new QPushButton(QStringLiteral("清空列表"), this);
    cxButtonClearLvDevs->setObjectName(QStringLiteral("cxButtonClearLvDevs"));
    buttons->addWidget(cxCheckBoxAutoSingle);
    buttons->addStretch(1);
    buttons->addWidget(cxButton8);
    buttons->addWidget(cxButton4);
    buttons->addWidget(cxButtonClearLvDevs);
    layout->addLayout(buttons);

    dxBarPopupMenuLv = new QMenu(QStringLiteral("模块操作"), this);
    dxBarPopupMenuLv->setObjectName(QStringLiteral("dxBarPopupMenuLv"));
    // A popup menu shows no title of its own; the device's MAC heads it as a section.
    menuTitle = dxBarPopupMenuLv->addSection(dxBarPopupMenuLv->title());
    QAction* query = dxBarPopupMenuLv->addAction(QStringLiteral("读取参数"));
    query->setObjectName(QStringLiteral("dxBarLargeButtonLvQuery"));
    QAction* web = dxBarPopupMenuLv->addAction(QStringLiteral("打开网页"));
    web->setObjectName(QStringLiteral("dxBarLargeButtonLvWeb"));
    QAction* upgrade = dxBarPopupMenuLv->addAction(QStringLiteral("升级固件"));
    upgrade->setObjectName(QStringLiteral("dxBarLargeButtonLvRenova"));

    // The menu's handlers look the device up when triggered, not when the menu opens, as it may
    // have left the collection in between; then nothing happens.
    connect(query, &QAction::triggered, this, [this] {
        if (TDevice* device = MenuDevice())
            emit QueryRequested(device);
    });
    connect(web, &QAction::triggered, this, [this] {
        if (TDevice* device = MenuDevice())
            QDesktopServices::openUrl(QUrl(QStringLiteral("http://") + device->DsIp()));
    });
    connect(upgrade, &QAction::triggered, this, [this] {
        if (TDevice* device = MenuDevice())
            emit UpgradeRequested(device);
    });
    connect(cxListViewDevs, &QWidget::customContextMenuRequested, this, &TDeviceListBox::ShowDeviceMenu);
    // textEdited comes only from the user's typing, not from setText, so filling the box from code
    // starts no search. Each keystroke searches from the top; Enter moves on to the next match.
    connect(cxTextEditPos, &QLineEdit::textEdited, this, &TDeviceListBox::FindFirst);
    connect(cxTextEditPos, &QLineEdit::returnPressed, this, &TDeviceListBox::FindNext);
    connect(cxTextEditPos, &QLineEdit::editingFinished, this,
            [this] { emit FindTextEdited(cxTextEditPos->text()); });
    connect(cxButtonFindNext, &QPushButton::clicked, this, &TDeviceListBox::FindNext);
    connect(cxButton8, &QPushButton::clicked, this, [this] { CheckAllDevs(cmAll); });
    connect(cxButton4, &QPushButton::clicked, this, [this] { CheckAllDevs(cmInvert); });
    connect(cxButtonClearLvDevs, &QPushButton::clicked, this, &TDeviceListBox::cxButtonClearLvDevsClick);
}

TDeviceListBox::~TDeviceListBox()
{
    // Closing the widget ends a focused find box's editing; by then only the QWidget part of this
    // object is left, so the box's signals must no longer reach it.
    cxTextEditPos->disconnect(this);
}

QSize TDeviceListBox::sizeHint() const
{
    // Wide enough for every column, the name column for a name such as the modules give themselves.
    const QHeaderView* header = cxListViewDevs->header();
    int columns = fontMetrics().horizontalAdvance(QStringLiteral("Tarvo-LoRa-000000")) + 12;
    // Stops before the hidden operations column. With the widths set in the constructor, the fixed
    // columns add 38 + 100 + 60 and at least 90 for the MAC, 288 or more, on top of the name's
    // width.
    for (int column = colSel; column <= colVer; ++column)
        if (column != colName)
            columns += header->sectionSize(column);
    // Room for the vertical scroll bar is always counted, so the columns still fit once the list
    // grows long enough to need it.
    const int chrome = cxListViewDevs->frameWidth() * 2 + style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                       contentsMargins().left() + contentsMargins().right() +
                       layout()->contentsMargins().left() + layout()->contentsMargins().right();
    // The find row or the buttons may need more width than the columns, which the group box's own
    // hint accounts for.
    return {std::max(columns + chrome, QGroupBox::sizeHint().width()), QGroupBox::sizeHint().height()};
}

void TDeviceListBox::Translate()
{
    dxBarPopupMenuLv->setTitle(GetResString(resCptPopupMenuLv));
    // Replaces a MAC left from the last opening; ShowDeviceMenu puts the current one back.
    menuTitle->setText(dxBarPopupMenuLv->title());
    QTreeWidgetItem* header = cxListViewDevs->headerItem();
    // An empty caption means the list has not been shown yet; filling it is then left to
    // showEvent, which uses the language active at that time.
    if (!header->text(colOperation).isEmpty())
        header->setText(colOperation, GetResString(resCptLvDevOperation));
    cxTextEditPos->setPlaceholderText(GetResString(resCptFindDevice));
    // The actions are children of the menu and are found by the object names given in the
    // constructor, so a name must be changed in both places.
    dxBarPopupMenuLv->findChild<QAction*>(QStringLiteral("dxBarLargeButtonLvQuery"))
        ->setText(GetResString(resCptActionUartQuery));
    dxBarPopupMenuLv->findChild<QAction*>(QStringLiteral("dxBarLargeButtonLvWeb"))
        ->setText(GetResString(resCptLvWeb));
    dxBarPopupMenuLv->findChild<QAction*>(QStringLiteral("dxBarLargeButtonLvRenova"))
        ->setText(GetResString(resCptActionRenova));
}

void TDeviceListBox::showEvent(QShowEvent* event)
{
    QTreeWidgetItem* header = cxListViewDevs->headerItem();
    if (header->text(colOperation).isEmpty())
        header->setText(colOperation, GetResString(resCptLvDevOperation));
    QGroupBox::showEvent(event);
}

void TDeviceListBox::SetDevices(TDevices* value)
{
    // The old rows point into the previous collection, so they go before the new one is taken
    // over.
    Clear();
    devices = value;
}

// Empties the rows only; the collection keeps its devices, unlike with the clear button.
void TDeviceListBox::Clear()
{
    cxListViewDevs->clear();
}

void TDeviceListBox::DoNewDev(TDevice* device)
{
    // Constructing the item with the tree as parent appends it and makes the tree its owner. No
    // check is made for an existing row, so a second call for the same device adds a second one.
    auto* row = new QTreeWidgetItem(cxListViewDevs);
    row->setData(colSel, DeviceRole, QVariant::fromValue(reinterpret_cast<quintptr>(device)));
    row->setData(colSel, CheckedRole, false);
    row->setIcon(colSel, markImage(false));
    // The texts are taken over once, here; no method of this class refreshes them if the device
    // changes later.
    row->setText(colIp, device->DsIp());
    row->setText(colName, device->DsName());
    row->setText(colMac, device->DsMac());
    row->setText(colVer, device->DsVer());
    for (int column = colIp; column <= colVer; ++column)
        row->setTextAlignment(column, Qt::AlignCenter);
}

// Keeps the row's flag, its mark and the device's selection in step. The device's own flag decides
// whether this is a change: if it already has the wanted value, the mark is not redrawn and no
// signal is sent.
void TDeviceListBox::SetRowChecked(QTreeWidgetItem* row, bool checked)
{
    row->setData(colSel, CheckedRole, checked);
    TDevice* device = deviceOf(row);
    if (device->DbChecked() == checked)
        return;
    device->SetDbChecked(checked);
    row->setIcon(colSel, markImage(checked));
    emit SelectionChanged();
}

void TDeviceListBox::CheckAllDevs(TCheckMode mode)
{
    // Holds back repainting until all rows are done. SelectionChanged is still sent for each
    // device that changes, so its receivers may run many times within one call.
    cxListViewDevs->setUpdatesEnabled(false);
    for (int i = 0; i < cxListViewDevs->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = cxListViewDevs->topLevelItem(i);
        // cmNone matches neither condition and unchecks. With cmInvert, rows checked, unchecked,
        // checked become unchecked, checked, unchecked.
        SetRowChecked(row, mode == cmAll || (mode == cmInvert && !rowChecked(row)));
    }
    cxListViewDevs->setUpdatesEnabled(true);
}

bool TDeviceListBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cxListViewDevs->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The right button is left to the context menu.
        if (mouse->button() == Qt::LeftButton)
            ListMouseUp(mouse->position().toPoint());
    } else if (watched == cxTextEditPos && event->type() == QEvent::MouseButtonRelease) {
        // Done on release because the press before it places the cursor and would drop a selection
        // made earlier.
        cxTextEditPos->selectAll();
    }
    return QGroupBox::eventFilter(watched, event);
}

void TDeviceListBox::ListMouseUp(const QPoint& position)
{
    QTreeWidgetItem* row = cxListViewDevs->itemAt(position);
    if (!row)
        return;
    if (cxCheckBoxAutoSingle->isChecked()) {
        // Clearing all rows first leaves the clicked one as the only choice. If it was checked
        // already, it is unchecked and checked again, which sends SelectionChanged twice.
        CheckAllDevs(cmNone);
        SetRowChecked(row, true);
        emit QueryRequested(deviceOf(row));
        return;
    }
    // A position past the start of the last column counts as the last column.
    int column = cxListViewDevs->header()->logicalIndexAt(position.x());
    if (column < 0)
        column = colOperation;
    // Only a click on the mark toggles the row; anywhere else on it asks for a query and leaves
    // the check state alone.
    if (column == colSel)
        SetRowChecked(row, !rowChecked(row));
    else
        emit QueryRequested(deviceOf(row));
}

void TDeviceListBox::ShowDeviceMenu(const QPoint& position)
{
    QTreeWidgetItem* row = cxListViewDevs->itemAt(position);
    if (!row)
        return;
    // popup returns at once, so the MAC is kept in a member for the handlers that run later
    // through MenuDevice.
    menuMac = row->text(colMac);
    dxBarPopupMenuLv->setTitle(menuMac);
    menuTitle->setText(menuMac);
    dxBarPopupMenuLv->popup(cxListViewDevs->viewport()->mapToGlobal(position));
}

TDevice* TDeviceListBox::MenuDevice() const
{
    return devices ? devices->GetDevByMac(menuMac) : nullptr;
}

void TDeviceListBox::FindFirst()
{
    if (cxTextEditPos->text().isEmpty() || cxListViewDevs->topLevelItemCount() == 0)
        return;
    // Without a match nothing stays selected, so the next FindNext starts from the top again.
    cxListViewDevs->clearSelection();
    Find(0);
}

void TDeviceListBox::FindNext()
{
    QTreeWidgetItem* current = cxListViewDevs->currentItem();
    // The current row counts only while it is selected. With row 3 selected the search starts at
    // row 4; with none, -1 + 1 starts it at row 0.
    const int selected = current && current->isSelected() ? cxListViewDevs->indexOfTopLevelItem(current) : -1;
    Find(selected + 1);
}

void TDeviceListBox::Find(int fromRow)
{
    const QString wanted = cxTextEditPos->text().toUpper();
    if (wanted.isEmpty())
        return;
    // Does not wrap round: past the last match the selection stays where it is.
    for (int i = fromRow; i < cxListViewDevs->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = cxListViewDevs->topLevelItem(i);
        if (searchableText(row).contains(wanted)) {
            cxListViewDevs->setCurrentItem(row);
            row->setSelected(true);
            cxListViewDevs->scrollToItem(row);
            return;
        }
    }
}

void TDeviceListBox::cxButtonClearLvDevsClick()
{
    // Rows go first, so that none is left pointing at a device the collection has dropped.
    cxListViewDevs->clear();
    if (devices)
        devices->Clear();
}

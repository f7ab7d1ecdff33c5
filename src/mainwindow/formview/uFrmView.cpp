/*
 * A window that lists the named objects of the main window and shows the properties of the chosen
 * one. Each show event refills the list, and the components list runs parallel to its rows, so a
 * row number leads back to its object. Typing in the edit field only selects the first match;
 * Enter moves to the next match and opens it in the inspector, as a click does. Opening a visible
 * widget also flashes its outline.
 */
#include "uFrmView.h"

#include "uMainRes.h"
#include "uOutlineFlash.h"
#include "uPropertyTable.h"

#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Starting sizes in pixels: the list takes 231 of 479, which leaves 248 for the inspector.
constexpr int ClientWidth = 479;
constexpr int ClientHeight = 525;
constexpr int ListWidth = 231;
constexpr int ListRowHeight = 13;

// Qt names some of the parts it builds inside its own widgets; those are not the window's.
bool IsOwnName(const QString& name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

} // namespace

TfrmView::TfrmView(QWidget* AMainWindow)
    : QWidget(nullptr)
    , mainWindow(AMainWindow)
{
    setObjectName(QStringLiteral("frmView"));
    setWindowTitle(GetResString(resCptFrmView));
    // Passing this as context ends the connection when the window is destroyed, so the lambda
    // never runs on a dead object.
    connect(&TResStringChanges::Instance(), &TResStringChanges::TranslationChanged, this,
            [this] { setWindowTitle(GetResString(resCptFrmView)); });
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    // The main window's close ends the program even while the inspector is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(ClientWidth, ClientHeight);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    auto* left = new QWidget(splitter);
    cxTextEdit1 = new QLineEdit(left);
    cxTextEdit1->setObjectName(QStringLiteral("cxTextEdit1"));
    cxListBoxComponents = new QListWidget(left);
    cxListBoxComponents->setObjectName(QStringLiteral("cxListBoxComponents"));
    cxListBoxComponents->setUniformItemSizes(true);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    leftLayout->addWidget(cxTextEdit1);
    leftLayout->addWidget(cxListBoxComponents, 1);
    Inspector = new TPropertyTable(splitter);
    // The order of these two calls puts the list on the left, matching the order of the sizes
    // below.
    splitter->addWidget(left);
    splitter->addWidget(Inspector);
    splitter->setSizes({ListWidth, ClientWidth - ListWidth});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    connect(cxTextEdit1, &QLineEdit::textChanged, this, &TfrmView::cxTextEdit1PropertiesChange);
    connect(cxTextEdit1, &QLineEdit::returnPressed, this, &TfrmView::cxTextEdit1KeyPress);
    connect(cxListBoxComponents, &QListWidget::itemClicked, this, &TfrmView::cxListBoxComponentsClick);
}

void TfrmView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TfrmView::FormShow()
{
    // Centres the window over the main window the first time only, so a place the user chose later
    // is kept. At the starting size rect().center() is (239, 262), so a main window centred at
    // (800, 450) puts the corner at (561, 188).
    if (!placed && mainWindow) {
        placed = true;
        move(mainWindow->frameGeometry().center() - rect().center());
    }
    FillComponents();
}

void TfrmView::FillComponents()
{
    // Both lists must be emptied and filled together, or rows would point at the wrong objects.
    // Objects created later appear after the next show.
    cxListBoxComponents->clear();
    components.clear();
    if (!mainWindow)
        return;
    QList<QObject*> objects{mainWindow};
    // Each object's children in the order they were added, depth first.
    objects += mainWindow->findChildren<QObject*>();
    for (QObject* object : std::as_const(objects)) {
        if (!IsOwnName(object->objectName()))
            continue;
        auto* item = new QListWidgetItem(object->objectName(), cxListBoxComponents);
        item->setSizeHint(QSize(0, ListRowHeight));
        // Added only along with a row; skipped objects must not get an entry here.
        components << object;
    }
}

// Searches from fromRow to the end without wrapping round, ignoring case and matching any part of
// the name. Without a match it returns -1 and leaves the selection as it was.
int TfrmView::SelectMatch(int fromRow)
{
    const QString wanted = cxTextEdit1->text().toUpper();
    for (int row = fromRow; row < cxListBoxComponents->count(); ++row) {
        if (cxListBoxComponents->item(row)->text().toUpper().contains(wanted)) {
            cxListBoxComponents->setCurrentRow(row);
            return row;
        }
    }
    return -1;
}

void TfrmView::cxTextEdit1PropertiesChange()
{
    if (cxTextEdit1->text().isEmpty() || cxListBoxComponents->count() == 0)
        return;
    // Cleared first so that a text without a match leaves nothing selected.
    cxListBoxComponents->clearSelection();
    SelectMatch(0);
}

void TfrmView::cxTextEdit1KeyPress()
{
    if (cxTextEdit1->text().isEmpty() || cxListBoxComponents->count() == 0)
        return;
    const QList<QListWidgetItem*> selected = cxListBoxComponents->selectedItems();
    // Starts below the selected row: with row 4 selected the search begins at 5. Repeated Enter
    // thus steps through the matches and stays on the last one.
    const int after = selected.isEmpty() ? 0 : cxListBoxComponents->row(selected.constFirst()) + 1;
    // Selecting a row in code does not emit itemClicked, so the click handler is called directly.
    if (SelectMatch(after) >= 0)
        cxListBoxComponentsClick();
}

void TfrmView::cxListBoxComponentsClick()
{
    const QList<QListWidgetItem*> selected = cxListBoxComponents->selectedItems();
    if (selected.isEmpty())
        return;
    // value() gives null for a row without an entry, which the next test catches.
    QObject* component = components.value(cxListBoxComponents->row(selected.constFirst()));
    if (!component)
        return;
    Inspector->Inspect(component);
    // Objects that are not widgets, such as actions, are inspected but have no outline to flash.
    auto* widget = qobject_cast<QWidget*>(component);
    if (widget && widget->isVisible())
        FlashOutline(widget);
}

/*
 * Builds a two-column property editor from an object's Qt meta-object, with the row number serving
 * as the property index. Inspect makes the rows; KindOf picks the kind of editor, and CreateEditor
 * and ShowValue both switch on it, so the casts in ShowValue hold only while the two agree. A
 * user's change goes through Apply, which writes the property and has ShowValue read it back.
 */
#include "uPropertyTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPoint>
#include <QRect>
#include <QSignalBlocker>
#include <QSize>

namespace {

constexpr int NameColumnWidth = 134;

enum TColumn
{
    colName,
    colValue
};

// A readable text for values that have no text form of their own.
QString DescribeValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QSize: {
        const QSize size = value.toSize();
        return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
    }
    case QMetaType::QPoint: {
        const QPoint point = value.toPoint();
        return QStringLiteral("%1, %2").arg(point.x()).arg(point.y());
    }
    case QMetaType::QRect: {
        const QRect rect = value.toRect();
        // A rectangle 20 wide and 30 high at 5, 7 reads "5, 7, 20 x 30".
        return QStringLiteral("%1, %2, %3 x %4")
            .arg(rect.x())
            .arg(rect.y())
            .arg(rect.width())
            .arg(rect.height());
    }
    case QMetaType::QFont:
        return value.value<QFont>().toString();
    default:
        return QStringLiteral("(%1)").arg(QString::fromLatin1(value.typeName()));
    }
}

} // namespace

TPropertyTable::TPropertyTable(QWidget* parent)
    : QTableWidget(0, 2, parent)
{
    setObjectName(QStringLiteral("Inspector"));
    verticalHeader()->hide();
    horizontalHeader()->hide();
    horizontalHeader()->resizeSection(colName, NameColumnWidth);
    horizontalHeader()->setStretchLastSection(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
}

void TPropertyTable::Inspect(QObject* AObject)
{
    // Drops the link to the previous object; otherwise its destruction later on would empty the
    // table while it shows another one.
    disconnect(inspectedGone);
    inspected = AObject;
    setRowCount(0);
    if (!AObject)
        return;
    // Without this the rows would outlive the object and their editors would have nothing to read.
    inspectedGone = connect(AObject, &QObject::destroyed, this, [this] { Inspect(nullptr); });
    const QMetaObject* meta = AObject->metaObject();
    setRowCount(meta->propertyCount());
    for (int row = 0; row < rowCount(); ++row) {
        setItem(row, colName, new QTableWidgetItem(QString::fromLatin1(PropertyOf(row).name())));
        // The editor has to be in its cell before ShowValue runs, because ShowValue fetches it
        // from there. The table owns it from here on.
        setCellWidget(row, colValue, CreateEditor(row));
        ShowValue(row);
    }
}

QMetaProperty TPropertyTable::PropertyOf(int row) const
{
    // The index counts inherited properties too, as propertyCount() does in Inspect. An object
    // must be under inspection when this is called.
    return inspected->metaObject()->property(row);
}

TPropertyTable::TEditKind TPropertyTable::KindOf(const QMetaProperty& property)
{
    // Enumerations and flags are sorted out first, since they may convert to and from text as well
    // and would then end up in a plain text box.
    if (property.isEnumType() && property.enumerator().isValid())
        return property.enumerator().isFlag() ? TEditKind::Flags : TEditKind::Enum;
    const QMetaType type = property.metaType();
    const QMetaType text = QMetaType::fromType<QString>();
    // A bool converts to text and back, so it too has to be caught before the test below.
    if (type == QMetaType::fromType<bool>())
        return TEditKind::Bool;
    // Both directions are needed, one to show the value and one to take an edit back. An int
    // passes; a QSize has no text form and is only shown.
    if (QMetaType::canConvert(type, text) && QMetaType::canConvert(text, type))
        return TEditKind::Text;
    return TEditKind::Shown;
}

QWidget* TPropertyTable::CreateEditor(int row)
{
    const QMetaProperty property = PropertyOf(row);
    QWidget* editor = nullptr;
    switch (KindOf(property)) {
    case TEditKind::Bool: {
        auto* box = new QCheckBox;
        connect(box, &QCheckBox::toggled, this, [this, row](bool checked) { Apply(row, checked); });
        editor = box;
        break;
    }
    case TEditKind::Enum: {
        auto* combo = new QComboBox;
        const QMetaEnum values = property.enumerator();
        for (int i = 0; i < values.keyCount(); ++i)
            combo->addItem(QString::fromLatin1(values.key(i)), values.value(i));
        // The item data carries the enumerator's value, which need not equal its position in the
        // list. The activated signal reports the user's choices, not changes made by code.
        connect(combo, &QComboBox::activated, this,
                [this, row, combo](int index) { Apply(row, combo->itemData(index)); });
        editor = combo;
        break;
    }
    case TEditKind::Flags: {
        auto* keys = new QLineEdit;
        connect(keys, &QLineEdit::editingFinished, this, [this, row, keys] {
            bool ok = false;
            // An unknown key clears ok, and the box goes back to the value the object holds.
            const int value = PropertyOf(row).enumerator().keysToValue(keys->text().toLatin1(), &ok);
            if (ok)
                Apply(row, value);
            else
                ShowValue(row);
        });
        editor = keys;
        break;
    }
    case TEditKind::Text: {
        auto* text = new QLineEdit;
        connect(text, &QLineEdit::editingFinished, this, [this, row, text] {
            QVariant value(text->text());
            // Converts in place to the property's own type: for an int property "12" becomes 12,
            // while "abc" fails and the current value is shown again.
            if (value.convert(PropertyOf(row).metaType()))
                Apply(row, value);
            else
                ShowValue(row);
        });
        editor = text;
        break;
    }
    case TEditKind::Shown:
        // A label has nothing to write, so it leaves before the step that disables the editors of
        // read-only properties.
        return new QLabel;
    }
    editor->setEnabled(property.isWritable());
    return editor;
}

void TPropertyTable::ShowValue(int row)
{
    const QMetaProperty property = PropertyOf(row);
    const QVariant value = property.read(inspected);
    QWidget* editor = cellWidget(row, colValue);
    // The check box emits toggled on setChecked() as well as on a click; unblocked, showing a
    // value would write it straight back through Apply.
    const QSignalBlocker blocker(editor);
    switch (KindOf(property)) {
    case TEditKind::Bool:
        static_cast<QCheckBox*>(editor)->setChecked(value.toBool());
        break;
    case TEditKind::Enum: {
        auto* combo = static_cast<QComboBox*>(editor);
        // A value without an enumerator gives -1 here, which leaves the drop-down blank.
        combo->setCurrentIndex(combo->findData(value.toInt()));
        break;
    }
    case TEditKind::Flags:
        static_cast<QLineEdit*>(editor)->setText(
            QString::fromLatin1(property.enumerator().valueToKeys(value.toInt())));
        break;
    case TEditKind::Text:
        static_cast<QLineEdit*>(editor)->setText(value.toString());
        break;
    case TEditKind::Shown:
        static_cast<QLabel*>(editor)->setText(DescribeValue(value));
        break;
    }
}

void TPropertyTable::Apply(int row, const QVariant& value)
{
    if (!inspected)
        return;
    inspected->setProperty(PropertyOf(row).name(), value);
    ShowValue(row);
}

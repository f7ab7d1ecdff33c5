/*
 * Fills an editable combo box with the system's serial ports just before its list opens, and sizes
 * the box to its longest name. The description travels as item data, which the delegate appends
 * when the list is painted, so the box's own text stays the bare port name.
 */
#include "uPortComboBox.h"

#include "uCommNames.h"

#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

constexpr int DescriptionRole = Qt::UserRole;

// The list shows the port's description after its name; the box itself shows the name only.
class TPortItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString description = index.data(DescriptionRole).toString();
        if (!description.isEmpty())
            option->text += QStringLiteral("   ") + description;
    }
};

} // namespace

TPortComboBox::TPortComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setItemDelegate(new TPortItemDelegate(this));
    connect(this, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        setToolTip(text);
        updateGeometry();
    });
}

void TPortComboBox::showPopup()
{
    Refill();
    QComboBox::showPopup();
}

void TPortComboBox::Refill()
{
    const QString typed = currentText();
    // clear() and addItem() change the edit text, and the blocker keeps those passing values from
    // listeners until the typed text is back. It also silences the handler that would call
    // updateGeometry(), hence the call at the end.
    const QSignalBlocker blocker(this);
    clear();
    for (const TComPort& port : GetComPorts()) {
        addItem(port.Name);
        setItemData(count() - 1, port.Description, DescriptionRole);
        setItemData(count() - 1, port.Description, Qt::ToolTipRole);
    }
    setEditText(typed);
    updateGeometry();
}

QSize TPortComboBox::sizeHint() const
{
    // The whole of the longest name, listed or typed, plus the box's frame and arrow.
    int longest = fontMetrics().horizontalAdvance(currentText());
    for (int i = 0; i < count(); ++i)
        longest = std::max(longest, fontMetrics().horizontalAdvance(itemText(i)));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The width of one M is spare room beside the text; the height never falls below the base
    // class's own hint.
    const QSize content(longest + fontMetrics().horizontalAdvance(QLatin1Char('M')), fontMetrics().height());
    return style()
        ->sizeFromContents(QStyle::CT_ComboBox, &option, content, this)
        .expandedTo(QSize(0, QComboBox::sizeHint().height()));
}

QSize TPortComboBox::minimumSizeHint() const
{
    return sizeHint();
}

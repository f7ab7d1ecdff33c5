/*
 * Fills a combo box with readable texts while keeping each value name as item data, which is what
 * reading and selecting by name use.
 */
#include "uNamedValueComboBox.h"

#include <QSignalBlocker>

namespace {

QString ShownName(const QString& AName)
{
    QString shown = AName.startsWith(QLatin1Char('_')) ? AName.mid(1) : AName;
    return shown.replace(QLatin1Char('_'), QLatin1Char('.'));
}

} // namespace

TNamedValueComboBox::TNamedValueComboBox(QWidget* parent)
    : QComboBox(parent)
{}

void TNamedValueComboBox::SetValues(const QStringList& ANames, int ASelected)
{
    // Keeps listeners from seeing the passing selections while the list is emptied, refilled and
    // set.
    const QSignalBlocker blocker(this);
    clear();
    for (const QString& name : ANames)
        addItem(ShownName(name), name);
    setCurrentIndex(ASelected);
}

QString TNamedValueComboBox::CurrentValue() const
{
    return currentData().toString();
}

void TNamedValueComboBox::SetCurrentValue(const QString& AName)
{
    const int index = findData(AName);
    if (index >= 0)
        setCurrentIndex(index);
}

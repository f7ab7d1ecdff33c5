#include "uPortComboBox.h"

#include "uCommNames.h"

#include <QSignalBlocker>

TPortComboBox::TPortComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

void TPortComboBox::showPopup()
{
    const QString typed = currentText();
    QStringList ports;
    FillComPortList(ports, typed);
    {
        const QSignalBlocker blocker(this);
        clear();
        addItems(ports);
        setEditText(typed);
    }
    QComboBox::showPopup();
}

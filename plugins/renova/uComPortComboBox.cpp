/*
 * Refills the port list on each drop-down, saving the typed text first because clear() and
 * addItems() would change it.
 */
#include "uComPortComboBox.h"

#include "uCommNames.h"

TComPortComboBox::TComPortComboBox(QWidget* AParent)
    : QComboBox(AParent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

void TComPortComboBox::showPopup()
{
    const QString text = currentText();
    QStringList ports;
    FillComPortList(ports, text);
    clear();
    addItems(ports);
    setEditText(text);
    QComboBox::showPopup();
}

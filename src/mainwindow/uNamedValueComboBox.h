#pragma once

#include <QComboBox>

// A fixed list of value names ("_8", "_1_5") shown as people write them ("8", "1.5"). Its
// currentText property is the value name, so stored settings keep their meaning.
class TNamedValueComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QString currentText READ CurrentValue WRITE SetCurrentValue)
public:
    explicit TNamedValueComboBox(QWidget* parent = nullptr);

    // Replaces the list by these value names and selects the one at ASelected.
    void SetValues(const QStringList& ANames, int ASelected);
    QString CurrentValue() const;
    // Selects the entry of that value name; a name not in the list changes nothing.
    void SetCurrentValue(const QString& AName);
};

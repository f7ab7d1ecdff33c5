#pragma once

#include <QPointer>
#include <QTableWidget>

class QMetaProperty;

// A table of one object's properties, those of every class it derives from included: the name,
// then an editor for the value. Booleans get a check box, enumerations a drop-down, flags their
// keys joined by "|", and every value that reads and writes as text a text box. A change is
// written to the object at once and the value is read back, so the table shows what the object
// took. Values of other kinds are shown, not edited.
class TPropertyTable : public QTableWidget
{
    Q_OBJECT
public:
    explicit TPropertyTable(QWidget* parent = nullptr);

    // Shows the object's properties; nullptr empties the table.
    void Inspect(QObject* AObject);
    QObject* Inspected() const { return inspected; }

private:
    enum class TEditKind
    {
        Bool,
        Enum,
        Flags,
        Text,
        Shown
    };

    static TEditKind KindOf(const QMetaProperty& property);
    QMetaProperty PropertyOf(int row) const;
    QWidget* CreateEditor(int row);
    void ShowValue(int row);
    // Writes the value, then shows what the object holds now.
    void Apply(int row, const QVariant& value);

    QPointer<QObject> inspected;
    QMetaObject::Connection inspectedGone;
};

#include "uPropertyStore.h"

#include "uIniFile.h"
#include "uIniValue.h"

#include <QMetaProperty>
#include <QObject>
#include <QVariant>
#include <optional>

namespace {

// The file names properties its own way; each stored name maps to the first meta-property the
// control has among its candidates. A combo box's "currentText" selects the item with that text when
// the list is fixed and sets the edit text when it is editable; a line edit keeps its text in "text".
QList<QByteArray> CandidateProperties(const QString& storedName)
{
    if (storedName == QLatin1String("ItemIndex"))
        return {"currentIndex"};
    if (storedName == QLatin1String("Text"))
        return {"currentText", "text"};
    if (storedName == QLatin1String("Checked"))
        return {"checked"};
    if (storedName == QLatin1String("Enabled"))
        return {"enabled"};
    if (storedName == QLatin1String("TextHint"))
        return {"placeholderText"};
    // A property of this program's own controls goes by its own name.
    return {storedName.toLatin1()};
}

std::optional<QMetaProperty> FindProperty(const QObject* control, const QString& storedName)
{
    const QMetaObject* meta = control->metaObject();
    // A control with "text" but no "currentText" gets index -1 for the first candidate, so the
    // loop goes on to the second; a control with both uses "currentText".
    for (const QByteArray& name : CandidateProperties(storedName)) {
        const int index = meta->indexOfProperty(name.constData());
        if (index >= 0)
            return meta->property(index);
    }
    // Reached for an unknown stored name too, since its candidate list is empty; both callers then
    // skip the entry.
    return std::nullopt;
}

QString ToStoredText(const QVariant& value)
{
    // QVariant would turn a bool into "true" or "false", but FromStoredText reads it back as a
    // number.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

std::optional<QVariant> FromStoredText(const QString& text, int typeId)
{
    switch (typeId) {
    case QMetaType::QString:
        return QVariant(text);
    case QMetaType::Int:
        if (const auto number = IniStrToInt(text))
            return QVariant(*number);
        return std::nullopt;
    case QMetaType::Bool:
        if (const auto number = IniStrToInt(text))
            return QVariant(*number != 0);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// A stored position that the control's list does not have would leave it without a valid choice.
bool IsAcceptableIndex(const QObject* control, const QVariant& value)
{
    // A control without "count" yields an invalid variant and is refused; with three items, -1 to
    // 2 pass and 3 does not.
    const QVariant count = control->property("count");
    return count.isValid() && value.toInt() >= -1 && value.toInt() < count.toInt();
}

void RestoreProperty(QObject* control, const QString& storedName, const QString& text)
{
    const std::optional<QMetaProperty> property = FindProperty(control, storedName);
    if (!property || !property->isWritable())
        return;
    const std::optional<QVariant> value = FromStoredText(text, property->metaType().id());
    if (!value)
        return;
    if (storedName == QLatin1String("ItemIndex") && !IsAcceptableIndex(control, *value))
        return;
    property->write(control, *value);
}

// The root itself when it carries the name, else its child of that name.
template <typename T> T* ControlNamed(T* root, const QString& name)
{
    return root->objectName() == name ? root : root->template findChild<T*>(name);
}

} // namespace

TPropertyStore::TPropertyStore(QString fileName, TStoredControls controls)
    : FsFileName(std::move(fileName))
    , FControls(std::move(controls))
{}

void TPropertyStore::Restore(QObject* root) const
{
    if (!root)
        return;
    const TIniFile ini(FsFileName);
    for (const TStoredControl& stored : FControls) {
        QObject* control = ControlNamed(root, stored.ControlName);
        if (!control)
            continue;
        for (const QString& propertyName : stored.PropertyNames) {
            if (ini.ValueExists(stored.ControlName, propertyName))
                RestoreProperty(control, propertyName,
                                ini.ReadString(stored.ControlName, propertyName, QString()));
        }
    }
}

bool TPropertyStore::Save(QObject* root, QString* error) const
{
    if (!root)
        return true;
    TIniFile ini(FsFileName);
    for (const TStoredControl& stored : FControls) {
        const QObject* control = ControlNamed(root, stored.ControlName);
        if (!control)
            continue;
        for (const QString& propertyName : stored.PropertyNames) {
            const std::optional<QMetaProperty> property = FindProperty(control, propertyName);
            if (property && property->isReadable())
                ini.WriteString(stored.ControlName, propertyName, ToStoredText(property->read(control)));
        }
    }
    const bool written = ini.UpdateFile();
    if (!written && error)
        *error = ini.ErrorString();
    return written;
}

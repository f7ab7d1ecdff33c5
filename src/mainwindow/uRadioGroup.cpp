#include "uRadioGroup.h"

#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QRadioButton>

namespace {

// A plain widget is a "client" area that screen readers pass over in silence; a group is announced
// with its name when the focus enters it.
QAccessibleInterface* groupInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String(TRadioGroup::staticMetaObject.className()) && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
    return nullptr;
}

} // namespace

TRadioGroup::TRadioGroup(QRadioButton* first, QRadioButton* second, QWidget* parent)
    : QWidget(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(groupInterface);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addStretch(1);
    setFocusProxy(first);
}

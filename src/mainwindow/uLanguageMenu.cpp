/*
 * Builds the language menu and reports the chosen entry by its index. Fill must come first, since
 * it makes the items that NameItems and MarkActive then rename and mark. A click only emits
 * LanguageChosen; the bold font follows when MarkActive is called.
 */
#include "uLanguageMenu.h"

#include "uLanguageFlags.h"
#include "uLocaleNames.h"
#include "uLocalizer.h"

#include <QActionGroup>
#include <QMenu>

namespace {

constexpr int EnglishLocale = 1033;

} // namespace

TLanguageMenu::TLanguageMenu(QMenu* AMenu)
    : QObject(AMenu)
    , menu(AMenu)
{}

void TLanguageMenu::Fill(const TLocalizer& ALocalizer)
{
    menu->clear();
    delete group;
    group = new QActionGroup(this);
    group->setExclusive(true);
    if (ALocalizer.Languages().isEmpty())
        return;
    const auto addItem = [this](int index, const QString& caption, int locale) {
        QAction* item = menu->addAction(LanguageFlag(locale), caption);
        item->setCheckable(true);
        // The other methods know an item by this number: -1 for English, otherwise the language's
        // index in the localizer.
        item->setData(index);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, index] { emit LanguageChosen(index); });
    };
    addItem(-1, QStringLiteral("English"), EnglishLocale);
    for (int i = 0; i < ALocalizer.Languages().size(); ++i)
        addItem(i, LocaleDisplayName(ALocalizer.LocaleOf(i)), ALocalizer.LocaleOf(i));
}

void TLanguageMenu::NameItems(const TLocalizer& ALocalizer, const QLocale& AReader)
{
    for (QAction* item : menu->actions()) {
        const int index = item->data().toInt();
        // English keeps its fixed caption, as -1 is no index into the localizer.
        if (index >= 0)
            item->setText(LocaleDisplayName(ALocalizer.LocaleOf(index), AReader));
    }
}

void TLanguageMenu::MarkActive(int AIndex)
{
    QFont bold(QStringLiteral("Tahoma"), 8);
    bold.setBold(true);
    for (QAction* item : menu->actions()) {
        const bool active = item->data().toInt() == AIndex;
        // setChecked does not emit triggered, so marking an item chooses no language.
        item->setChecked(active);
        item->setFont(active ? bold : menu->font());
    }
}

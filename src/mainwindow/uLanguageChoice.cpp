/*
 * Plain decisions on locale ids and menu indexes, where -1 stands for English.
 */
#include "uLanguageChoice.h"

#include "uIniSys.h"
#include "uLocaleNames.h"

int StartupLocaleId(int AStoredLocale, int ASystemLocale)
{
    return AStoredLocale == TIniSys::NoLocaleChosen ? ASystemLocale : AStoredLocale;
}

int IndexToActivate(int AChosenIndex, bool AbReloaded)
{
    return AbReloaded ? AChosenIndex : -1;
}

TActiveLanguageView ActiveLanguageView(int AActiveIndex, int AActiveLocale)
{
    if (AActiveIndex < 0)
        return {QLocale(QLocale::English), QStringLiteral("English (Original translation)")};
    // The locale is both the one named and the reader, so the language appears under its own name.
    const QLocale reader = LocaleOfId(AActiveLocale);
    return {reader, LocaleDisplayName(AActiveLocale, reader)};
}

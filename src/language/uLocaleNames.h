#pragma once

#include <QLocale>
#include <QString>

// Language files name their languages by Windows locale id (LCID); these functions carry such ids
// to and from the platform's own locales.

// The locale of an id; the C locale when the id is not known.
QLocale LocaleOfId(int ALocaleId);
// The id of a locale's language and territory; 0 when no id stands for it.
int LocaleIdOf(const QLocale& ALocale);
// The name a user reads for the locale, e.g. "Chinese (Simplified, China)"; "<unknown>" for an id
// no locale stands for.
QString LocaleDisplayName(int ALocaleId);
// The id of the user's interface language (LC_ALL, LC_MESSAGES or LANG on Unix); 0 when unknown.
int SystemDefaultLanguageId();

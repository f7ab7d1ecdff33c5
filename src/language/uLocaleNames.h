#pragma once

#include "uLanguageGlobal.h"

#include <QLocale>
#include <QString>

// Language files name their languages by Windows locale id (LCID); these functions carry such ids
// to and from the platform's own locales.

// The locale of an id; the C locale when the id is not known.
TARVO_LANGUAGE_EXPORT QLocale LocaleOfId(int ALocaleId);
// The id of a locale's language and territory; 0 when no id stands for it.
TARVO_LANGUAGE_EXPORT int LocaleIdOf(const QLocale& ALocale);
// The name a user of AUser's language reads for the locale: in that language where Qt knows it
// (the locale's own name, e.g. "简体中文 (中国)" for a Chinese user), in English otherwise, e.g.
// "Chinese (Simplified, China)"; "<unknown>" for an id no locale stands for.
TARVO_LANGUAGE_EXPORT QString LocaleDisplayName(int ALocaleId, const QLocale& AUser = QLocale::system());
// The id of the user's interface language (LC_ALL, LC_MESSAGES or LANG on Unix); 0 when unknown.
TARVO_LANGUAGE_EXPORT int SystemDefaultLanguageId();

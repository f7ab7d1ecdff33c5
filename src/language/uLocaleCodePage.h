#pragma once

#include "uLanguageGlobal.h"

#include <QByteArray>

// The 8-bit code page Windows uses for texts of the language with Windows id ALocaleId, as ICU
// names it; ISO-8859-1, which keeps every byte, for any other id.
TARVO_LANGUAGE_EXPORT QByteArray CodePageOfLocale(int ALocaleId);

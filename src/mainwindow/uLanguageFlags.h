#pragma once

#include <QIcon>

// A small flag for a language menu item, drawn for the locales the language menu knows (1028, 1031,
// 1033, 1036, 1049, 2052, 2070, 3082); a null icon for any other locale.
QIcon LanguageFlag(int ALocaleId);

#pragma once

#include "uLanguageGlobal.h"
#include "uResString.h"

#include <QList>

// Every text declared in src/language/texts, in the order of their headers and declarations.
TARVO_LANGUAGE_EXPORT const QList<TResString>& DeclaredTexts();

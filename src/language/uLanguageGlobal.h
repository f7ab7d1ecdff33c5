#pragma once

#include <QtGlobal>

// The language library is shared, so that the program and every plug-in ask one and the same
// lookup and hear of the same language changes.
#if defined(TARVO_LANGUAGE_BUILD)
#define TARVO_LANGUAGE_EXPORT Q_DECL_EXPORT
#else
#define TARVO_LANGUAGE_EXPORT Q_DECL_IMPORT
#endif

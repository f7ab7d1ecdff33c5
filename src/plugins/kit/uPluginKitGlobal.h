#pragma once

#include <QtGlobal>

// The kit is one shared library, so that the program and every plug-in see the same manager.
#if defined(TARVO_PLUGINKIT_BUILD)
#define TARVO_PLUGINKIT_EXPORT Q_DECL_EXPORT
#else
#define TARVO_PLUGINKIT_EXPORT Q_DECL_IMPORT
#endif

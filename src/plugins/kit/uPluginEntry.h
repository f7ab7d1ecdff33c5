#pragma once

#include <QtGlobal>

// A plug-in library exports both entries as plain C functions; a library without them is not a
// plug-in and is left alone. The load entry registers the plug-in's services, the unload entry
// removes them again.
//
//   TARVO_PLUGIN_ENTRY void TarvoPluginLoad() { ... }
//   TARVO_PLUGIN_ENTRY void TarvoPluginUnload() { ... }
#define TARVO_PLUGIN_ENTRY extern "C" Q_DECL_EXPORT

inline constexpr char PluginLoadEntryName[] = "TarvoPluginLoad";
inline constexpr char PluginUnloadEntryName[] = "TarvoPluginUnload";

using TPluginEntry = void (*)();

#pragma once
// The entry point every plug-in exports under its plain name. The host calls it
// on its GUI thread; the call lasts until the plug-in is done.

struct PluginParam;

extern "C" int plugin_exec(PluginParam* par);

#pragma once
// What the wrong plug-ins use: the host's entry declaration (but where the
// entry point is to lose its C name), one function no host/ header declares,
// and one from a library built next to them.
#ifndef WRONG_MANGLED_ENTRY
#include "plugin.h"
#else
struct PluginParam;
#endif

int undeclaredHostCall();
int strayLibraryCall();

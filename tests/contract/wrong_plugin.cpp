// Plug-ins that each break one rule of the load-time contract, for the check
// to reject by name. WRONG_* selects the fault; the build compiles them the way
// it compiles the real plug-in.
#include "wrong_plugin.h"

#if defined(WRONG_MANGLED_ENTRY)
// The entry point without extern "C": the host would not find it.
__attribute__((visibility("default"))) int plugin_exec(PluginParam*) {
    return 0;
}
#else
extern "C" __attribute__((visibility("default"))) int plugin_exec(PluginParam*) {
#if defined(WRONG_IMPORT)
    return undeclaredHostCall();  // the host declares no such function
#elif defined(WRONG_NEEDED)
    return strayLibraryCall();  // lives in a library the box does not have
#elif defined(WRONG_FLOAT)
    volatile double share = 0.75;  // arithmetic the box's object must not have
    return static_cast<int>(share * 4.0);
#else
    return 0;
#endif
}
#endif

#if defined(WRONG_EXPORT)
// A second symbol of its own, visible to the host's process.
extern "C" __attribute__((visibility("default"))) int plugin_extra() {
    return 1;
}
#endif

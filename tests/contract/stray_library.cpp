// A library the box does not have, for the wrong plug-in that needs it.
#include "wrong_plugin.h"

int strayLibraryCall() {
    return 2;
}

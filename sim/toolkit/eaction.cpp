/*
 * Defines one cursorActions object and a fixed pointer to it.
 */
#include "eaction.h"

namespace {
cursorActions theCursorActions;
}

cursorActions* const i_cursorActions = &theCursorActions;

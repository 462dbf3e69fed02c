/*
 * Forwards to the simulator's own hooks, resetting services before the toolkit.
 */
#include "simreset.h"

#include "testing/test_hooks.h"
#include "toolkit/skin.h"

namespace testing_support {

void resetHost() {
    sim::resetServices();
    sim::resetToolkit();
}

void setFontSize(int size) {
    sim::setFontSize(size);
}

}  // namespace testing_support

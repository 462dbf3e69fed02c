/*
 * Puts the font size, event loop and trace back to their start.
 */
#include "testing.h"

#include "eventloop.h"
#include "skin.h"
#include "trace.h"

namespace sim {

void resetToolkit() {
    setFontSize(kDefaultFontSize);
    EventLoop::instance().reset();
    clearTrace();
}

}  // namespace sim

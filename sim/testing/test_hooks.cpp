#include "testing/test_hooks.h"

#include "loop/eventloop.h"
#include "services/trace.h"
#include "toolkit/skin.h"

namespace sim {

void resetToolkit() {
    setFontSize(kDefaultFontSize);
    EventLoop::instance().reset();
    clearTrace();
}

}  // namespace sim

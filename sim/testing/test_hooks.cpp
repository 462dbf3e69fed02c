#include "testing/test_hooks.h"

#include "loop/eventloop.h"
#include "toolkit/skin.h"
#include "services/trace.h"

namespace sim {

void resetToolkit() {
    setFontSize(kDefaultFontSize);
    EventLoop::instance().reset();
    clearTrace();
}

}  // namespace sim

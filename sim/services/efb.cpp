// The framebuffer: a lock that never waits, and is recorded.
#include "efb.h"

#include "services/trace.h"

fbClass* fbClass::getInstance() {
    static fbClass framebuffer;
    return &framebuffer;
}

int fbClass::lock() {
    sim::traceEvent("{\"ev\":\"fb.lock\"}");
    locked_ = true;
    return 0;
}

void fbClass::unlock() {
    locked_ = false;
}

/*
 * Returns decoder parameters, framebuffer lock and orphaned children to their start state, and
 * reports the orphan count.
 */
#include "services.h"

#include "efb.h"
#include "orphanreaper.h"

namespace sim {

void resetServices() {
    Decoder::parms = kStartDecoderParameters;
    fbClass::getInstance()->unlock();
    reapOrphansNow();
}

std::size_t pendingOrphanCount() {
    return orphanCount();
}

}  // namespace sim

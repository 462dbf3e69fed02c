/*
 * Passes each reset on to the part that holds the state; a full reset takes both resetToolkit()
 * and resetServices().
 */
#include "testing/test_hooks.h"

#include "efb.h"
#include "loop/eventloop.h"
#include "process/orphanreaper.h"
#include "services/decoderstart.h"
#include "services/musicfolder.h"
#include "services/trace.h"
#include "toolkit/skin.h"

namespace sim {

void resetToolkit() {
    setFontSize(kDefaultFontSize);
    resetEventLoop();
    // Comes after the resets above, so nothing they may record remains.
    clearTrace();
    recordTraceInMemory(true);
}

void resetServices() {
    Decoder::parms = kStartDecoderParameters;
    fbClass::getInstance()->unlock();
    reapOrphansNow();
    // Follows the reaping, as a child's end can prompt another look at the folder.
    forgetMusicFolder();
}

void resetEventLoop() {
    EventLoop::instance().reset();
}

std::size_t pendingOrphanCount() {
    return orphanCount();
}

}  // namespace sim

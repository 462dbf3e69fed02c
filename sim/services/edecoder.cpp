// The live decoder: the stand-in only records what the plug-in asks of it.
#include "edecoder.h"

#include <string>

#include "services/decoderstart.h"
#include "services/trace.h"
#include "services/videoplanelistener.h"

decoderParameters Decoder::parms = sim::kStartDecoderParameters;

int Decoder::Set() {
    // Traced before the listener is told, so this event precedes whatever the listener causes to
    // be traced.
    sim::traceEvent("{\"ev\":\"decoder.set\",\"parms\":[" + std::to_string(parms.vpid) + "," +
                    std::to_string(parms.apid) + "]}");
    using Kind = sim::VideoPlaneChange::Kind;
    // Only the video stream number decides: vpid 8190 counts as parked whatever apid holds, while
    // 0x0100 counts as live.
    sim::tellVideoPlaneListener({parms.vpid == sim::kParkedStream ? Kind::Parked : Kind::Live, {}});
    return 0;
}

int Decoder::displayIFrameFromFile(const char* filename) {
    // A std::string must not be built from a null pointer, so null becomes an empty name.
    const std::string file = filename ? filename : "";
    sim::traceEvent("{\"ev\":\"iframe\",\"file\":" + sim::jsonQuote(file) + "}");
    sim::tellVideoPlaneListener({sim::VideoPlaneChange::Kind::StillShown, file});
    return 0;
}

// The live decoder: the stand-in only records what the plug-in asks of it.
#include "edecoder.h"

#include <string>

#include "services/decoderstart.h"
#include "services/trace.h"

decoderParameters Decoder::parms = sim::kStartDecoderParameters;

int Decoder::Set() {
    sim::traceEvent("{\"ev\":\"decoder.set\",\"parms\":[" + std::to_string(parms.vpid) + "," +
                    std::to_string(parms.apid) + "]}");
    return 0;
}

int Decoder::displayIFrameFromFile(const char* filename) {
    sim::traceEvent("{\"ev\":\"iframe\",\"file\":" + sim::jsonQuote(filename ? filename : "") + "}");
    return 0;
}

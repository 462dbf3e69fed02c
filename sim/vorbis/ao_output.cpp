#include "ao_output.h"

#include <ao/ao.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace sim {

AoLibrary::AoLibrary() {
    ao_initialize();
}

// No ao_shutdown: it unloads the driver plug-ins and with them the sound
// system's library, whose global configuration cache would then be lost
// memory (and a leak report under the sanitizers). The library lives until
// the process ends, a moment later.
AoLibrary::~AoLibrary() = default;

std::unique_ptr<AoOutput> AoOutput::open(const AoLibrary& library, const PcmFormat& format) {
    const int driver = ao_default_driver_id();
    if (driver < 0) {
        library.reportNoDevice();
        return nullptr;
    }
    ao_sample_format sampleFormat;
    std::memset(&sampleFormat, 0, sizeof sampleFormat);
    sampleFormat.bits = 16;
    sampleFormat.rate = static_cast<int>(format.rate);
    sampleFormat.channels = format.channels;
    sampleFormat.byte_format = AO_FMT_NATIVE;  // the decoder writes host byte order
    ao_device* device = ao_open_live(driver, &sampleFormat, nullptr);
    if (!device) {
        library.reportNoDevice();
        return nullptr;
    }
    return std::unique_ptr<AoOutput>(new AoOutput(device));
}

AoOutput::~AoOutput() {
    ao_close(device_);
}

bool AoOutput::play(const char* bytes, size_t size) {
    // libao takes a non-const buffer but does not write to it.
    return ao_play(device_, const_cast<char*>(bytes), static_cast<uint_32>(size)) != 0;
}

}  // namespace sim

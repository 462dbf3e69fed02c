// The decoder command where libao is not available (the foreign test builds):
// no device ever opens, so every track goes to the paced output, and the
// command says so as it does when libao finds no device.
#include <fcntl.h>
#include <unistd.h>

#include "ao_output.h"

namespace sim {

AoLibrary::AoLibrary() = default;
AoLibrary::~AoLibrary() = default;

std::unique_ptr<AoOutput> AoOutput::open(const AoLibrary& library, const PcmFormat&) {
    library.reportNoDevice();
    return nullptr;
}

AoOutput::~AoOutput() = default;

bool AoOutput::play(const char*, size_t) {
    return false;
}

}  // namespace sim

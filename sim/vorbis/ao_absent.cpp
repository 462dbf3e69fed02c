// The decoder command where libao is not available (the s390x test build):
// no device ever opens, so every track goes to the paced output.
#include "ao_output.h"

namespace sim {

AoLibrary::AoLibrary() = default;
AoLibrary::~AoLibrary() = default;

std::unique_ptr<AoOutput> AoOutput::open(const AoLibrary&, const PcmFormat&) {
    return nullptr;
}

AoOutput::~AoOutput() = default;

bool AoOutput::play(const char*, size_t) {
    return false;
}

}  // namespace sim

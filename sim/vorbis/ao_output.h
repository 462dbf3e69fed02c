#pragma once
// The box's audio output, through libao's default live driver.
#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include "pcm_output.h"
#include "posix/uniquefd.h"

struct ao_device;

namespace sim {

// libao's global state, set up once; it lives while any AoOutput may exist.
class AoLibrary {
public:
    AoLibrary();
    ~AoLibrary();  // leaves libao set up: see ao_output.cpp
    AoLibrary(const AoLibrary&) = delete;
    AoLibrary& operator=(const AoLibrary&) = delete;

    // Says once, on the standard error the command started with (also while
    // the libraries' chatter is silenced), that no device opened and the
    // track plays silently in real time.
    void reportNoDevice() const;

private:
    // Taken before anything can silence standard error.
    UniqueFd stderrCopy_{::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3)};
    mutable bool reported_ = false;
};

class AoOutput : public PcmOutput {
public:
    // Null when there is no default driver or its device does not open
    // (no sound card, no sound server).
    static std::unique_ptr<AoOutput> open(const AoLibrary&, const PcmFormat&);
    ~AoOutput() override;  // lets the device play out what it holds
    AoOutput(const AoOutput&) = delete;
    AoOutput& operator=(const AoOutput&) = delete;

    bool play(const char* bytes, size_t size) override;

private:
    explicit AoOutput(ao_device* device) : device_(device) {}
    ao_device* device_;
};

}  // namespace sim

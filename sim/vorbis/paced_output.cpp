#include "paced_output.h"

#include <cerrno>

namespace sim {
namespace {

constexpr int64_t kNanosPerSecond = 1000000000;
// How far the sound may run ahead of the clock before a sleep: about what a
// sound server buffers. Each wake-up decodes with cold caches, which costs
// more than the sleep itself, so fewer and longer slices cost less.
constexpr int64_t kSliceNanos = 2 * kNanosPerSecond;

timespec addNanos(timespec t, int64_t nanos) {
    const int64_t total = t.tv_nsec + nanos;
    t.tv_sec += static_cast<time_t>(total / kNanosPerSecond);
    t.tv_nsec = static_cast<long>(total % kNanosPerSecond);
    return t;
}

int64_t nanosBetween(const timespec& from, const timespec& to) {
    return static_cast<int64_t>(to.tv_sec - from.tv_sec) * kNanosPerSecond + (to.tv_nsec - from.tv_nsec);
}

void sleepUntil(const timespec& until) {
    // Absolute deadline: an interrupted sleep simply resumes towards it.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

}  // namespace

PacedOutput::PacedOutput(const PcmFormat& format) : format_(format) {
    clock_gettime(CLOCK_MONOTONIC, &start_);
}

PacedOutput::~PacedOutput() {
    sleepUntil(end());
}

timespec PacedOutput::end() const {
    // Whole seconds and the remainder apart, so hours of audio at any rate
    // neither overflow nor drift.
    const uint64_t rate = static_cast<uint64_t>(format_.rate);
    const uint64_t seconds = frames_ / rate;
    const uint64_t restNanos = (frames_ % rate) * kNanosPerSecond / rate;
    timespec t = start_;
    t.tv_sec += static_cast<time_t>(seconds);
    return addNanos(t, static_cast<int64_t>(restNanos));
}

bool PacedOutput::play(const char*, size_t size) {
    frames_ += size / (2 * static_cast<size_t>(format_.channels));
    const timespec until = end();
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (nanosBetween(now, until) >= kSliceNanos) sleepUntil(until);
    return true;
}

}  // namespace sim

/*
 * Keeps one process-wide counter; readers detect a change by comparing two values.
 */
#include "toolkit/changecount.h"

namespace sim {
namespace {

std::uint64_t& count() {
    static std::uint64_t n = 0;
    return n;
}

}  // namespace

std::uint64_t changeCount() {
    return count();
}

void noteChange() {
    ++count();
}

}  // namespace sim

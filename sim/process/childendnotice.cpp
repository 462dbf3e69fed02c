/*
 * Keeps one list of raw listener pointers, which constructors append to and destructors erase
 * from, so an announcement calls them in construction order.
 */
#include "process/childendnotice.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace sim {
namespace {

// Never destroyed: a listener may outlive the statics.
std::vector<ChildEndListener*>& listeners() {
    static auto* all = new std::vector<ChildEndListener*>;
    return *all;
}

}  // namespace

ChildEndListener::ChildEndListener(std::function<void()> onEnd) : onEnd_(std::move(onEnd)) {
    listeners().push_back(this);
}

ChildEndListener::~ChildEndListener() {
    auto& all = listeners();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void announceChildEnd() {
    // A callback must not construct a listener either: push_back may reallocate the vector this
    // loop is walking.
    for (ChildEndListener* l : listeners()) l->onEnd_();
}

}  // namespace sim

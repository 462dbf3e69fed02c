#include "process/orphanreaper.h"

#include <map>
#include <memory>

#include "process/exitwatch.h"

namespace sim {
namespace {

struct Orphan;
void forgetIfOver(Orphan* orphan);

struct Orphan {
    Orphan() : escalation(EventLoop::instance(), [this] { forgetIfOver(this); }) {}
    KillEscalation escalation;
    std::unique_ptr<ExitWatch> exit;  // while the leader is not reaped
};

// Never destroyed: children may still be adopted while statics go away.
std::map<Orphan*, std::unique_ptr<Orphan>>& orphans() {
    static auto* all = new std::map<Orphan*, std::unique_ptr<Orphan>>;
    return *all;
}

// Forgets the orphan once nothing of its group can be left.
void forgetIfOver(Orphan* orphan) {
    if (!orphan->escalation.tracking()) orphans().erase(orphan);
}

}  // namespace

void adoptOrphan(KillEscalation& escalation, UniqueFd pidfd) {
    if (!escalation.tracking()) return;
    auto owned = std::make_unique<Orphan>();
    Orphan* orphan = owned.get();
    orphan->escalation.takeOver(escalation);
    if (orphan->escalation.leaderAlive()) {
        orphan->escalation.start();
        orphan->exit =
            std::make_unique<ExitWatch>(orphan->escalation.leader(), std::move(pidfd), [orphan](int) {
                orphan->escalation.leaderReaped();
                forgetIfOver(orphan);
            });
    }
    if (orphan->escalation.tracking()) orphans().emplace(orphan, std::move(owned));
}

std::size_t orphanCount() {
    return orphans().size();
}

void reapOrphansNow() {
    auto& all = orphans();
    for (auto& [key, orphan] : all) {
        orphan->escalation.killNow();
        if (orphan->exit) orphan->exit->reapBlocking();
    }
    all.clear();
}

}  // namespace sim

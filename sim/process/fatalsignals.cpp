#include "process/fatalsignals.h"

#include <signal.h>

#include "process/groupguardian.h"

namespace sim {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGQUIT};

// A stack overflow arrives as SIGSEGV with no stack left to run a handler on.
alignas(16) char alternateStack[64 * 1024];

void onFatalSignal(int sig) {
    killGuardedGroups();
    // SA_RESETHAND has put the default back, and SA_NODEFER lets it through
    // at once: a fault from outside (kill -SEGV) would otherwise just return.
    ::raise(sig);
}

}  // namespace

void endChildGroupsWithThisProcess() {
    startGroupGuardian();
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t ours{};
        ours.ss_sp = alternateStack;
        ours.ss_size = sizeof alternateStack;
        ::sigaltstack(&ours, nullptr);
    }
    struct sigaction sa {};
    sa.sa_handler = onFatalSignal;
    sa.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int sig : kFatalSignals) ::sigaction(sig, &sa, nullptr);
}

}  // namespace sim

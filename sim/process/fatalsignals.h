#pragma once
// Our children's process groups end with us however we end. SIGKILL is the
// guardian's case (groupguardian.h). A crash of ours (SIGSEGV, SIGBUS,
// SIGABRT, ...) is handled here as well: the handler sends the groups SIGKILL
// and raises the signal again at its default action, so that the process
// still dies of it (with its core, where cores are kept).
namespace sim {

// Starts the guardian and installs the handlers; once, from the main thread,
// before any child runs.
void endChildGroupsWithThisProcess();

}  // namespace sim

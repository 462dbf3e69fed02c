#include "runner/version.h"

// The one file that includes the generated header: a new commit recompiles
// this file alone.
#include "sourcecommit.h"

namespace sim {

std::string versionText() {
    std::string text = std::string("boxsim ") + BOXSIM_VERSION;
    if (*BOXSIM_COMMIT == '\0') return text + ", built outside a git checkout (commit unknown)\n";
    text += std::string(", built from commit ") + BOXSIM_COMMIT;
    if (BOXSIM_UNCOMMITTED) text += " with uncommitted changes";
    return text + "\n";
}

}  // namespace sim

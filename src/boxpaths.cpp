/*
 * Holds the fixed paths and puts the value of QELBAR_ROOT in front of one on request.
 */
#include "boxpaths.h"

#include <cstdlib>

namespace boxpaths {

const char* const decoderCommands[2] = {"/bin/vorbis", "/var/qelbar/plugins/vorbis"};
const char* const settingsFile = "/var/qelbar/config/rodere_varoer.conf";
const char* const commentDump = "/tmp/.vorbistemp";

eString resolve(const char* fixed) {
    const char* root = std::getenv("QELBAR_ROOT");
    if (!root || !*root) return fixed;
    eString out(root);
    // No separator is added, as each fixed path starts with a slash: root /tmp/box gives
    // /tmp/box/bin/vorbis.
    out += fixed;
    return out;
}

}  // namespace boxpaths

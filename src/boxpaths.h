#pragma once
// The plug-in's fixed places on the box. On the box they are used exactly as
// written; the PC stand-in and the tests move them under a root directory of
// their own through the environment variable QELBAR_ROOT.
#include "estring.h"

namespace boxpaths {

extern const char* const decoderCommands[2];  // tried in this order
extern const char* const settingsFile;
extern const char* const commentDump;

// `fixed` under the box root ($QELBAR_ROOT, empty on the box).
eString resolve(const char* fixed);

}  // namespace boxpaths

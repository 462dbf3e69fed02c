#pragma once
// Building the decoder's command line. The host splits a command line at
// unquoted blanks, with single quotes, double quotes and backslash quoting as
// in a POSIX shell; nothing else is special to it.
#include "estring.h"

namespace cmdline {

// `arg` as exactly one argument, whatever bytes it holds: wrapped in single
// quotes, each ' inside written as '\''.
eString quote(const eString& arg);

// The decoder's command line for `file`: the command, "-j" and the file. The
// command is quoted only when it holds a byte that needs it, so on the box the
// line reads "/bin/vorbis -j '<file>'".
eString decoderCommand(const char* command, const eString& file);

}  // namespace cmdline

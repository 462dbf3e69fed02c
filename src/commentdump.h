#pragma once
// The comment dump file: a track's Vorbis comments, one "%s\n" line each, read
// back by key through the host's getInfo.
#include "estring.h"

namespace commentdump {

eString file();  // the dump file's path under the box root

// Rewrites the dump file with the comments of a null-terminated array; false
// when it could not be written whole. The name is fixed and lies in a
// directory every user can write to, so a link or any other file planted at
// that name is never followed or written: the open refuses symbolic links, and
// anything but a regular file of our own with a single name is left alone.
bool write(char** comments);

}  // namespace commentdump

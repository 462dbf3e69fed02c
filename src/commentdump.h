#pragma once
// The comment dump file: a track's Vorbis comments, one "%s\n" line each, read
// back by key through the host's getInfo.
#include <cstdio>

#include "estring.h"

namespace commentdump {

eString file();  // the dump file's path under the box root

// Opens the dump file for rewriting (not yet emptied: write() cuts it). The name is fixed and lies in a
// directory every user can write to, so a link or any other file planted at that name is never followed or
// written: the open refuses symbolic links, and anything but a regular file of our own with a single name.
// Null when it cannot be opened.
std::FILE* openForWriting();

// Writes the comments of a null-terminated array; false when the file did not open.
bool write(char** comments);

}  // namespace commentdump

#pragma once
// The music folder the player reads, as the host learns it: the `path` that
// the player's last lookup in its settings file got (getInfo). The player
// lists nothing and says nothing where that folder is not there, so the
// status line says it instead. The folder is looked at when the player looks
// its path up (its start, Setup's save) and when a child starts or ends.
// Must be used from the thread that runs the EventLoop.
#include <optional>
#include <string>

namespace sim {

// Called by getInfo with each lookup's answer; keeps those of `path` in the
// settings file (or the copy of it that a cut-short save left), and looks at
// the folder it names.
void noteSettingsLookup(const char* file, const char* key, const std::string& value);

// Looks at the folder again: called when something may have changed it (a
// child that starts or ends), never per frame, as a folder on a hung mount
// would hold up the caller.
void recheckMusicFolder();

// The status line's note when that folder was not there when last looked
// at; empty otherwise. Touches no disk.
std::string missingMusicFolderNote();

// For tests: as before the player read any.
void forgetMusicFolder();

}  // namespace sim

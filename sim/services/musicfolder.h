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
// settings file (or the copy of it that a cut-short save left).
void noteSettingsLookup(const char* file, const char* key, const std::string& value);

// Something may have changed the folder (a child that starts or ends): the
// next note looks at it again.
void recheckMusicFolder();

// The status line's note when that folder is not there; empty otherwise. It
// looks at the folder only for the first call after a lookup of its path or
// a recheckMusicFolder(), never per frame, as a folder on a hung mount would
// hold up the caller.
std::string missingMusicFolderNote();

// For tests: as before the player read any.
void forgetMusicFolder();

}  // namespace sim

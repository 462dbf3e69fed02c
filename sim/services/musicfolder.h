#pragma once
// The music folder the player reads, as the host learns it: the `path` that
// the player's last lookup in its settings file got (getInfo). The player
// lists nothing and says nothing where that folder is not there, so the
// status line says it instead.
// Must be used from the thread that runs the EventLoop.
#include <optional>
#include <string>

namespace sim {

// Called by getInfo with each lookup's answer; keeps those of `path` in the
// settings file (or the copy of it that a cut-short save left).
void noteSettingsLookup(const char* file, const char* key, const std::string& value);

// The status line's note when that folder is not there; empty otherwise.
std::string missingMusicFolderNote();

// For tests: as before the player read any.
void forgetMusicFolder();

}  // namespace sim

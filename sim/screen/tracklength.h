#pragma once
// How long a track plays, read from its own Ogg Vorbis headers (the stand-in
// reads it for the status line; the plug-in is not asked).
#include <optional>
#include <string>

namespace sim {

// Whole seconds, rounded; nothing when the file is not Ogg Vorbis. Each
// file's answer is kept: the status line asks again every tick.
std::optional<long> trackSeconds(const std::string& path);

// "01:12 / 03:05" (hours when it needs them: "1:02:03"); without a total,
// the elapsed time alone.
std::string playTimeText(long elapsed, std::optional<long> total);

}  // namespace sim

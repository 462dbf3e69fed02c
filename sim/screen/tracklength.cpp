/*
 * Reads a track's total time with the integer Vorbis decoder, remembers the answer for each path,
 * and formats times for display. The map of answers lives as long as the process and is not
 * guarded by a lock.
 */
#include "screen/tracklength.h"

#include <tremor/ivorbisfile.h>

#include <cstdio>
#include <map>

namespace sim {
namespace {

std::optional<long> readSeconds(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rbe");
    if (!f) return std::nullopt;
    OggVorbis_File vf;
    if (ov_open(f, &vf, nullptr, 0) != 0) {
        // After a failed ov_open the file still belongs to the caller.
        std::fclose(f);
        return std::nullopt;
    }
    const ogg_int64_t ms = ov_time_total(&vf, -1);  // the integer library counts milliseconds
    ov_clear(&vf);                                  // closes the file too
    if (ms < 0) return std::nullopt;
    // Rounds to the nearest second: 185499 ms gives 185, 185500 gives 186.
    return static_cast<long>((ms + 500) / 1000);
}

std::string clock(long seconds) {
    char buf[32];
    // 3723 gives "1:02:03", 752 gives "12:32".
    if (seconds >= 3600)
        std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    else
        std::snprintf(buf, sizeof buf, "%02ld:%02ld", seconds / 60, seconds % 60);
    return buf;
}

}  // namespace

std::optional<long> trackSeconds(const std::string& path) {
    static std::map<std::string, std::optional<long>> known;
    auto it = known.find(path);
    // A failure is stored as well, so such a file is not opened again.
    if (it == known.end()) it = known.emplace(path, readSeconds(path)).first;
    return it->second;
}

std::string playTimeText(long elapsed, std::optional<long> total) {
    if (!total) return clock(elapsed);
    // Elapsed time past the total shows as the total.
    return clock(std::min(elapsed, *total)) + " / " + clock(*total);
}

}  // namespace sim

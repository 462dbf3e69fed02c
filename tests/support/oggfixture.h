#pragma once
// Ogg Vorbis fixtures made at test time by the make_ogg tool, with an exact
// sample rate, channel count, length and comment list.
#include <string>
#include <vector>

namespace testing_support {

struct OggTrack {
    int rate = 44100;
    int channels = 2;
    double seconds = 1.0;
    long samples = -1;                  // exact per-channel sample count when >= 0, overrides seconds
    std::vector<std::string> comments;  // "KEY=VALUE", written as given, in order
    double toneHz = 0;                  // a quiet sine of this pitch; 0: silence, quickest to encode
};

// Writes the file (silent audio, quick to encode). False, with make_ogg's
// message on stderr, when it could not be made.
bool makeOgg(const std::string& path, const OggTrack& want);

}  // namespace testing_support

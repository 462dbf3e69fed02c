#pragma once
// Reads a fixture back the way the player does, with libvorbisidec.
#include <string>
#include <vector>

namespace decoder_tests {

struct OggContents {
    bool opened = false;
    long rate = 0;
    int channels = 0;
    long long pcmTotal = -1;            // ov_pcm_total of the whole file
    long long decodedFrames = 0;        // samples per channel that decoding yields
    std::vector<std::string> comments;  // user_comments up to the null entry
};

OggContents readOgg(const std::string& path);

}  // namespace decoder_tests

/*
 * Decodes an Ogg file to its end and reports header facts and decoded length; when opening fails,
 * the defaults come back with opened false.
 */
#include "ogg_readback.h"

#include <tremor/ivorbisfile.h>

#include <cstdio>

namespace decoder_tests {

OggContents readOgg(const std::string& path) {
    OggContents result;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return result;
    OggVorbis_File vf;
    if (ov_open(file, &vf, nullptr, 0) < 0) {
        // A failed ov_open leaves the FILE with the caller; after a success ov_clear closes it.
        std::fclose(file);
        return result;
    }
    result.opened = true;
    const vorbis_info* info = ov_info(&vf, -1);
    result.rate = info->rate;
    result.channels = info->channels;
    result.pcmTotal = ov_pcm_total(&vf, -1);
    for (char** c = ov_comment(&vf, -1)->user_comments; *c; ++c) result.comments.emplace_back(*c);
    char buffer[8192];
    int link = 0;
    long got;
    // Counts bytes of 16-bit samples: 4096 bytes of stereo add 1024 frames. Zero is the end;
    // negative codes are skipped.
    while ((got = ov_read(&vf, buffer, sizeof buffer, &link)) != 0)
        if (got > 0) result.decodedFrames += got / (2 * result.channels);
    ov_clear(&vf);
    return result;
}

}  // namespace decoder_tests

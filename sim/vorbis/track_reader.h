#pragma once
// One Ogg Vorbis file opened with libvorbisidec; owns the reader and the file.
#include <tremor/ivorbisfile.h>

#include <memory>
#include <string>
#include <vector>

#include "pcm_output.h"

namespace sim {

class TrackReader {
public:
    // Null when the file does not open or holds no Ogg Vorbis stream; `error`
    // then says why, as a message to follow "FILE: ".
    static std::unique_ptr<TrackReader> open(const std::string& path, std::string& error);
    ~TrackReader();
    // The reader keeps pointers into itself: it never moves.
    TrackReader(const TrackReader&) = delete;
    TrackReader& operator=(const TrackReader&) = delete;

    // Of the logical stream being read.
    PcmFormat format();
    std::vector<std::string> comments();
    // Samples per channel of the whole file; negative when unknown (a pipe).
    long long totalSamples();

    // Decodes the next bytes of PCM into `buffer`: their count, 0 at the end of
    // the file, or a negative libvorbisidec error. `link` tells which logical
    // stream they come from.
    long read(char* buffer, int size, int& link);

private:
    TrackReader() = default;
    OggVorbis_File file_;
    bool opened_ = false;
};

}  // namespace sim

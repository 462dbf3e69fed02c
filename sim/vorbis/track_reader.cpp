#include "track_reader.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sim {

std::unique_ptr<TrackReader> TrackReader::open(const std::string& path, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = std::strerror(errno);
        return nullptr;
    }
    // A directory opens for reading on Linux; say what it is rather than
    // calling it a bad stream.
    struct stat st;
    if (fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(file);
        error = std::strerror(EISDIR);
        return nullptr;
    }
    std::unique_ptr<TrackReader> reader(new TrackReader);
    if (ov_open(file, &reader->file_, nullptr, 0) < 0) {
        // The library took nothing over: the file is still ours, and the
        // record is left for nobody to clear.
        std::fclose(file);
        error = "not an Ogg Vorbis stream";
        return nullptr;
    }
    reader->opened_ = true;
    // libvorbisidec leaves a seekable chained file on its last stream after
    // opening it; back to the start, or the earlier streams would be skipped.
    if (ov_seekable(&reader->file_) && ov_streams(&reader->file_) > 1 &&
        ov_raw_seek(&reader->file_, 0) != 0) {
        error = "not an Ogg Vorbis stream";
        return nullptr;
    }
    return reader;
}

TrackReader::~TrackReader() {
    if (opened_) ov_clear(&file_);  // closes the file too
}

PcmFormat TrackReader::format() {
    const vorbis_info* info = ov_info(&file_, -1);
    if (!info) return {};
    return PcmFormat{info->rate, info->channels};
}

std::vector<std::string> TrackReader::comments() {
    std::vector<std::string> result;
    if (const vorbis_comment* vc = ov_comment(&file_, -1))
        for (char** c = vc->user_comments; c && *c; ++c) result.emplace_back(*c);
    return result;
}

long long TrackReader::totalSamples() {
    return ov_pcm_total(&file_, -1);
}

long TrackReader::read(char* buffer, int size, int& link) {
    return ov_read(&file_, buffer, size, &link);
}

}  // namespace sim

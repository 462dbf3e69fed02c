#pragma once
// One track's file and the library's reader record, for the one step that
// reads the track's information. When the reader goes, whichever way the step
// ended, the file is closed and the record cleared: by the library after a
// successful open (it took the file over), else by the reader.
#include <tremor/ivorbisfile.h>

#include <utility>

#include "refusedstreams.h"
#include "stdfile.h"

class trackReader {
public:
    // `refused` remembers the files the library refused (see refusedstreams.h).
    trackReader(OggVorbis_File& vf, stdFile file, refusedStreams& refused)
        : vf_(vf), file_(std::move(file)), refused_(refused) {}
    trackReader(const trackReader&) = delete;
    trackReader& operator=(const trackReader&) = delete;
    ~trackReader();

    // Opens the stream with ov_open: 0, or the library's negative error. A file
    // the library refused before, unchanged since, gets that error again
    // without the library.
    int open();

private:
    OggVorbis_File& vf_;
    stdFile file_;  // ours until the library takes it
    refusedStreams& refused_;
};

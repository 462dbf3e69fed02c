#pragma once
// One track's file and the library's reader record, for the one step that
// reads the track's information. When the reader goes, whichever way the step
// ended, the file is closed and the record cleared: by the library after a
// successful open (it took the file over), else by the reader.
#include <sys/types.h>
#include <tremor/ivorbisfile.h>

#include <cstddef>

#include "inputfile.h"
#include "refusedstreams.h"

class trackReader {
public:
    // `refused` remembers the files the library refused (see refusedstreams.h).
    trackReader(OggVorbis_File& vf, inputFile file, refusedStreams& refused);
    trackReader(const trackReader&) = delete;
    trackReader& operator=(const trackReader&) = delete;
    ~trackReader();

    // Opens the stream as ov_open does on a standard file: 0, or the
    // library's negative error. A file the library refused before, unchanged
    // since, gets that error again without the library.
    //
    // The library reads the file through callbacks that stop after
    // `readLimit` bytes, a read error for it: its search backwards for the
    // last page rereads the rest of the file for every step back, so a valid
    // start followed by a long stretch without pages (a file preallocated
    // with zeros and never filled) takes hours to open. Opening a sound file
    // reads its headers and a few pages near the end; its headers and the
    // host's comment lookups stay well below the limit.
    int open();

    static constexpr std::size_t readLimit = 32u << 20;
    // The library asks for 1 KB at a time; the file is read in blocks of this
    // size, at offsets that are multiples of it. A sound file's open then takes
    // a third of the reads it takes in the standard library's 4 KB blocks, for
    // about as many bytes (a 10-minute track: 8 reads of 94 KB against 24 of 90 KB).
    static constexpr std::size_t blockSize = 16384;

private:
    // A stretch of the file as last read: blockSize bytes from a multiple of
    // it, fewer at the end.
    struct block {
        off_t start = 0;
        std::size_t bytes = 0;
        char data[blockSize];
        bool holds(off_t at) const { return at >= start && at < start + static_cast<off_t>(bytes); }
    };
    // What the library reads through: the descriptor, the file's size from
    // the open (its end needs no call), and two blocks of it: the first one
    // apart (the library comes back to the headers after its look at the
    // end), and the last other one read. Seeks and tells only move `position`;
    // a block is read with pread when the library reads outside those held,
    // so no seek costs a call. The file reads as long as the open found it.
    struct source {
        int fd = -1;
        off_t size = 0;
        off_t position = 0;
        std::size_t left = readLimit;
        block first;
        block other;
    };
    static std::size_t read(void* into, std::size_t size, std::size_t count, void* from);
    static int seek(void* in, ogg_int64_t offset, int whence);
    static int close(void* in);
    static long tell(void* in);

    OggVorbis_File& vf_;
    inputFile file_;  // ours until the library takes its descriptor
    refusedStreams& refused_;
    source source_;  // outlives the library's use of it: ov_clear runs in the destructor
};

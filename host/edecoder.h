#pragma once
// The live decoder of the box, which plays the television streams.

struct decoderParameters {
    int vpid;  // video stream
    int apid;  // audio stream
    int tpid;
    int pcrpid;
    int pmtpid;
    int audio_type;
};

class Decoder {
public:
    static decoderParameters parms;
    // Applies parms to the live decoder.
    static int Set();
    // Shows the MPEG I-frame stored in the file as a still picture.
    static int displayIFrameFromFile(const char* filename);
};

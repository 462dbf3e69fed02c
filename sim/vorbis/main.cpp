// vorbis: the box's decoder command, for the PC stand-in.
//
//   vorbis [-j] FILE
//
// Plays one Ogg Vorbis file through libao's default live driver and exits
// when the music ends. Where no audio device opens (no sound card, no sound
// server, as in CI) or VORBIS_NO_AUDIO is set to anything but "" or "0", the
// file is still decoded, paced against the monotonic clock, so the command
// lasts as long as the music would: a player that waits for its end sees the
// same timing either way.
//
// -j: job mode, as the box's player runs the command in the background: it
// prints nothing but its own errors (the audio libraries' chatter about an
// absent device is silenced too). Without -j the stream's channels, rate,
// length and comments, then the output chosen, are written to standard error
// before it plays. The command never reads its standard input in either mode.
//
// Exit status: 0 when the file has played to its end, 1 when it does not
// open or does not decode (with "vorbis: FILE: REASON" on standard error),
// 2 for a bad command line. When no audio device opens, one line on standard
// error says that the track plays silently in real time, in job mode too.
// SIGTERM and SIGINT end it at once, by their default action, even while the
// audio device blocks.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "player.h"
#include "track_reader.h"

namespace {

const char* const kUsage =
    "usage: vorbis [-j] FILE\n"
    "Plays the Ogg Vorbis file FILE on the default audio output and ends with it.\n"
    "  -j  job mode: play in the background, print nothing but errors\n"
    "      (without it the stream's format, length and comments go to stderr first)\n"
    "  -h  show this help\n"
    "Without an audio device, or with VORBIS_NO_AUDIO=1, the file is decoded at the\n"
    "pace it would play, so the command still takes the track's length.\n"
    "Exit status: 0 played, 1 the file does not open or decode, 2 bad command line.\n";

// The parent may have left SIGTERM or SIGINT ignored or blocked; a killed
// track must end at once, so both get their default action back.
void restoreDefaultTermination() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGTERM, SIGINT}) {
        std::signal(sig, SIG_DFL);
        sigaddset(&set, sig);
    }
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

bool audioDeviceAllowed() {
    const char* noAudio = std::getenv("VORBIS_NO_AUDIO");
    return !noAudio || *noAudio == '\0' || std::strcmp(noAudio, "0") == 0;
}

void printTrack(const std::string& path, sim::TrackReader& track) {
    const sim::PcmFormat format = track.format();
    std::fprintf(stderr, "Playing: %s\n", path.c_str());
    std::fprintf(stderr, "  %d channel(s), %ld Hz", format.channels, format.rate);
    const long long total = track.totalSamples();
    if (total >= 0 && format.rate > 0) {
        const long long seconds = total / format.rate;
        std::fprintf(stderr, ", %lld:%02lld (%lld samples per channel)\n", seconds / 60, seconds % 60, total);
    } else {
        std::fprintf(stderr, ", length unknown\n");
    }
    for (const std::string& comment : track.comments()) std::fprintf(stderr, "  %s\n", comment.c_str());
}

int run(int argc, char** argv) {
    bool jobMode = false;
    int opt;
    // "+": options only before the file name, as POSIX has it.
    while ((opt = getopt(argc, argv, "+jh")) != -1) {
        switch (opt) {
            case 'j':
                jobMode = true;
                break;
            case 'h':
                std::fputs(kUsage, stdout);
                return 0;
            default:
                std::fputs(kUsage, stderr);
                return 2;
        }
    }
    if (argc - optind != 1) {
        std::fprintf(stderr, "vorbis: %s\n%s", optind == argc ? "no file given" : "only one file at a time",
                     kUsage);
        return 2;
    }
    const std::string path = argv[optind];

    std::string error;
    std::unique_ptr<sim::TrackReader> track = sim::TrackReader::open(path, error);
    if (!track) {
        std::fprintf(stderr, "vorbis: %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    if (!jobMode) printTrack(path, *track);

    sim::Player player(audioDeviceAllowed(), jobMode);
    if (!player.play(*track, error)) {
        std::fprintf(stderr, "vorbis: %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    restoreDefaultTermination();
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vorbis: %s\n", e.what());
        return 1;
    }
}

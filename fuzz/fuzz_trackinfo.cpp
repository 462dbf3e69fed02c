// The track-information step on arbitrary file contents, reached the way a
// user reaches it: the bytes are a real, seekable file of the music directory
// and the player's play() opens it. The library then seeks to the last page
// for the length and reads headers of any size, which a stream-fed fuzzer
// never does. Checked after every input:
// - the labels are either all left as they were (the file was refused) or all
//   set, each to its prefix and a value that fits it;
// - a text label's value is a whole line of the dump file after its key;
// - no descriptor is left open (the track file and the dump file are closed).
#include <dirent.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzzfail.h"
#include "loop/eventloop.h"
#include "posix/dirstream.h"
#include "temproot.h"
#include "vorbisplay.h"

namespace {

constexpr const char* kUntouched = "-";

int openDescriptors() {
    sim::DirStream d("/proc/self/fd");
    if (!d) std::abort();
    int n = 0;
    while (const dirent* e = d.next())
        if (e->d_name[0] != '.') ++n;
    return n;
}

[[noreturn]] void fail(const char* what, const std::string& detail) {
    fuzzFail("fuzz_trackinfo", what, detail);
}

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

bool equalsIgnoringCase(const std::string& a, const char* b) {
    return a.size() == std::strlen(b) && ::strncasecmp(a.c_str(), b, a.size()) == 0;
}

// An optional minus sign and digits, nothing else.
bool isInteger(const std::string& s) {
    std::size_t i = s.size() > 1 && s[0] == '-' ? 1 : 0;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// "PREFIX" + value: the value a lookup of `key` can have given from `dump`.
void checkTextLabel(const eLabel* label, const char* prefix, const char* key, const std::string& dump) {
    const std::string text = label->getText();
    if (!startsWith(text, prefix)) fail("label without its prefix", text);
    const std::string value = text.substr(std::strlen(prefix));
    if (value.find('\n') != std::string::npos) fail("label holds a line feed", text);
    if (value.empty()) return;
    std::size_t at = 0;
    while (at < dump.size()) {
        std::size_t end = dump.find('\n', at);
        if (end == std::string::npos) end = dump.size();
        std::string line = dump.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos && equalsIgnoringCase(line.substr(0, eq), key) &&
            line.substr(eq + 1) == value)
            return;
        at = end + 1;
    }
    fail("label value that is no line of the dump", text);
}

struct Player {
    testing_support::TempRoot root;
    std::string track = root.path("/music/track.ogg");
    std::string dumpFile = root.path("/tmp/.vorbistemp");
    char command[1024] = {};

    Player() {
        fuzzRoot() = root.dir();
        root.mkdirs("music");
        root.writeSettings("0", "0", root.path("/music"));
        // A decoder that cannot start: the container reports it at once, no child is left.
        std::snprintf(command, sizeof command, "%s", root.path("/bin/none").c_str());
    }
};

// Made once and kept to the very end (a global: still reachable, so no leak).
vorbisplay* window = nullptr;

std::array<eLabel*, 6> labels(vorbisplay* w) {
    return {w->lbTitle, w->lbArtist, w->lbAlbum, w->lbRate, w->lbChannel, w->lbTime};
}

void checkNumbers(vorbisplay* w) {
    const std::string rate = w->lbRate->getText();
    if (!startsWith(rate, "Samplerate: ") || rate.size() < 16 ||
        rate.compare(rate.size() - 3, 3, " Hz") != 0 || !isInteger(rate.substr(12, rate.size() - 15)) ||
        std::atol(rate.c_str() + 12) <= 0)
        fail("bad rate label", rate);
    const std::string channel = w->lbChannel->getText();
    if (!startsWith(channel, "Channel: ") || !isInteger(channel.substr(9)) ||
        std::atoi(channel.c_str() + 9) <= 0)
        fail("bad channel label", channel);
    const std::string time = w->lbTime->getText();
    const std::size_t colon = time.find(':', 8);
    if (!startsWith(time, "Time:   ") || colon == std::string::npos ||
        !isInteger(time.substr(8, colon - 8)) || !isInteger(time.substr(colon + 1)))
        fail("bad time label", time);
    const long minutes = std::atol(time.c_str() + 8);
    const long seconds = std::atol(time.c_str() + colon + 1);
    // Minutes and seconds of one whole-second count: same sign, seconds below 60.
    if (seconds <= -60 || seconds >= 60 || (minutes > 0 && seconds < 0) || (minutes < 0 && seconds > 0))
        fail("time label is no length", time);
}

// Plays the track file as the user's ">" would (the decoder cannot start).
void playTrack(vorbisplay* w, const std::string& track) {
    w->playlist.clear();
    w->playlist.push_back(track);
    w->play();
    delete w->app;  // ends (here: forgets) the decoder that could not start
    w->app = nullptr;
    sim::EventLoop::instance().runOnce(std::chrono::milliseconds(0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Player player;  // its root goes when the program ends
    if (!window) {
        window = new vorbisplay(player.command, "0");
        // The host opens what it keeps for its whole run (its own copy of
        // standard error for the children's messages) at the first use: one
        // play of an empty file comes before any counting.
        std::fclose(std::fopen(player.track.c_str(), "wb"));
        playTrack(window, player.track);
    }
    vorbisplay* w = window;

    std::FILE* f = std::fopen(player.track.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    ::unlink(player.dumpFile.c_str());
    for (eLabel* label : labels(w)) label->setText(kUntouched);

    const int before = openDescriptors();
    playTrack(w, player.track);
    const int after = openDescriptors();
    if (after != before) fail("descriptors left open", std::to_string(after - before));

    bool dumped = false;
    const std::string dump = testing_support::readFile(player.dumpFile, &dumped);
    int untouched = 0;
    for (eLabel* label : labels(w)) untouched += label->getText() == kUntouched;
    if (!dumped) {
        // Refused: nothing may have been shown of it.
        if (untouched != 6) fail("labels set for a refused file", w->lbTitle->getText());
        return 0;
    }
    if (untouched != 0) fail("labels left out for an accepted file", std::to_string(untouched));
    checkTextLabel(w->lbTitle, "Title: ", "title", dump);
    checkTextLabel(w->lbArtist, "Artist: ", "artist", dump);
    checkTextLabel(w->lbAlbum, "Album: ", "album", dump);
    checkNumbers(w);
    return 0;
}

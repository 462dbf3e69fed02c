// A track's information: its headers and comments, read with the integer
// Vorbis library and shown in the six labels.
#include <cstdint>

#include "commentdump.h"
#include "trackreader.h"
#include "tracktime.h"
#include "vorbisplay.h"

namespace {

// The value of `lower`, or failing an empty one that of `upper`.
eString lookup(const eString& dump, const char* lower, const char* upper) {
    eString value = getInfo(dump.c_str(), lower);
    if (value.empty()) value = getInfo(dump.c_str(), upper);
    return value;
}

}  // namespace

void vorbisplay::showTrackInfo(stdFile file, const eString& fullPath) {
    trackReader track(vf, std::move(file));  // closes the file and clears vf on every way out
    if (track.open() < 0) {
        eString message;
        message.sprintf("not ogg-file %s", fullPath.c_str());
        std::perror(message.c_str());
        return;
    }

    const vorbis_info* info = ov_info(&vf, -1);
    const long rate = info ? info->rate : 0;
    const int channels = info ? info->channels : 0;
    const vorbis_comment* comments = ov_comment(&vf, -1);

    // When the dump file cannot be written, its old contents (or a file planted
    // at its name) say nothing about this track: the text labels stay empty.
    const bool dumped = commentdump::write(comments ? comments->user_comments : nullptr);
    const eString dump = commentdump::file();
    const auto value = [&](const char* lower, const char* upper) {
        return dumped ? lookup(dump, lower, upper) : eString();
    };

    lbTitle->setText("Title: " + value("title", "TITLE"));
    lbArtist->setText("Artist: " + value("artist", "ARTIST"));
    lbAlbum->setText("Album: " + value("album", "ALBUM"));

    eString text;
    lbRate->setText(text.sprintf("Samplerate: %d Hz", static_cast<int>(rate)));
    lbChannel->setText(text.sprintf("Channel: %d", channels));

    const std::int32_t length = tracktime::lengthSeconds(ov_pcm_total(&vf, -1), rate);
    lbTime->setText(text.sprintf("Time:   %d:%d", length / 60, length % 60));
}

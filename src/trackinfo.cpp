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

// The library's reason for refusing a stream; null for a code it does not document for opening.
const char* openError(int code) {
    switch (code) {
        case OV_EREAD:
            return "read error";
        case OV_EFAULT:
            return "internal library error";
        case OV_EIMPL:
            return "unsupported stream feature";
        case OV_EINVAL:
            return "invalid stream";
        case OV_ENOTVORBIS:
            return "not a Vorbis stream";
        case OV_EBADHEADER:
            return "bad Vorbis header";
        case OV_EVERSION:
            return "unsupported Vorbis version";
        case OV_EBADLINK:
            return "broken link in the stream";
        default:
            return nullptr;
    }
}

// "not ogg-file PATH", then the library's reason. The system error number says
// nothing here: the library does not set it.
void reportNotOgg(const eString& fullPath, int code) {
    const char* reason = openError(code);
    eString message;
    if (reason)
        message.sprintf("not ogg-file %s: %s\n", fullPath.c_str(), reason);
    else
        message.sprintf("not ogg-file %s\n", fullPath.c_str());
    std::fputs(message.c_str(), stderr);
}

}  // namespace

void vorbisplay::showTrackInfo(inputFile file, const eString& fullPath) {
    trackReader track(vf, std::move(file), refused);  // closes the file and clears vf on every way out
    const int opened = track.open();
    if (opened < 0) {
        reportNotOgg(fullPath, opened);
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

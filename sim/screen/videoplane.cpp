/*
 * Keeps one VideoPlane for the whole process: apply rewrites it on each reported change and
 * currentVideoPlane hands out a reference to it. No change arrives until followVideoPlane has
 * registered apply.
 */
#include "screen/videoplane.h"

#include "screen/render.h"
#include "services/videoplanelistener.h"

namespace sim {
namespace {

VideoPlane& plane() {
    static VideoPlane p;
    return p;
}

void apply(const VideoPlaneChange& change) {
    VideoPlane& p = plane();
    switch (change.kind) {
        case VideoPlaneChange::Kind::Parked:
            p.shows = VideoPlane::Shows::Black;
            // Equality compares the file name too, so a name left behind would make two black
            // planes differ.
            p.stillFile.clear();
            break;
        case VideoPlaneChange::Kind::Live:
            p.shows = VideoPlane::Shows::Live;
            p.stillFile.clear();
            break;
        case VideoPlaneChange::Kind::StillShown:
            p.shows = VideoPlane::Shows::Still;
            p.stillFile = change.stillFile;
            break;
    }
}

}  // namespace

const VideoPlane& currentVideoPlane() {
    return plane();
}

void followVideoPlane() {
    plane() = VideoPlane();
    setVideoPlaneListener(apply);
}

}  // namespace sim

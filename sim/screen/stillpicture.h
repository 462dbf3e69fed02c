#pragma once
// A still picture for the video plane: the first picture of an MPEG-1/2
// elementary stream (the box's .mvi files hold one I-frame), decoded with
// libmpeg2 into a cairo surface of the picture's own size.
#include <cairo.h>

#include <string>

#include "screen/cptr.h"

namespace sim {

using Surface = CPtr<cairo_surface_t, cairo_surface_destroy>;

// The decoded picture, or null when the file does not open or holds no
// picture libmpeg2 can decode (`error` says which).
Surface decodeStillPicture(const std::string& path, std::string* error);

// decodeStillPicture of the last file asked for, kept while the same file is
// asked for again (the plane is drawn many times a second).
cairo_surface_t* cachedStillPicture(const std::string& path);

}  // namespace sim

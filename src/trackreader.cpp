#include "trackreader.h"

#include <sys/stat.h>

trackReader::~trackReader() {
    file_.reset();
    ov_clear(&vf_);  // harmless after a failed open
}

int trackReader::open() {
    struct stat st;
    const bool known = ::fstat(::fileno(file_.get()), &st) == 0;
    if (known) {
        if (const int error = refused_.lookup(st)) return error;
    }
    const int result = ov_open(file_.get(), &vf_, nullptr, 0);
    if (result >= 0)
        file_.release();
    else if (known)
        refused_.remember(st, result);
    return result;
}

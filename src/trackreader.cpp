#include "trackreader.h"

trackReader::~trackReader() {
    file_.reset();
    ov_clear(&vf_);  // harmless after a failed open
}

int trackReader::open() {
    const int result = ov_open(file_.get(), &vf_, nullptr, 0);
    if (result >= 0) file_.release();
    return result;
}

/*
 * Keeps a ring of stat identities with their open errors, searched linearly, so a changed size or
 * timestamp makes a file unknown again.
 */
#include "refusedstreams.h"

bool refusedStreams::same(const entry& e, const struct stat& st) {
    return e.dev == st.st_dev && e.ino == st.st_ino && e.size == st.st_size &&
           e.mtime.tv_sec == st.st_mtim.tv_sec && e.mtime.tv_nsec == st.st_mtim.tv_nsec &&
           e.ctime.tv_sec == st.st_ctim.tv_sec && e.ctime.tv_nsec == st.st_ctim.tv_nsec;
}

int refusedStreams::lookup(const struct stat& st) const {
    for (std::size_t i = 0; i < used_; ++i)
        if (same(entries_[i], st)) return entries_[i].error;
    return 0;
}

void refusedStreams::remember(const struct stat& st, int error) {
    if (lookup(st) != 0) return;
    entries_[next_] = entry{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, error};
    // Wraps from slot 31 to 0, so a 33rd file overwrites the first.
    next_ = (next_ + 1) % capacity;
    if (used_ < capacity) ++used_;
}

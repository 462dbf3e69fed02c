#pragma once
// Ownership of the C handles of cairo, pango, SDL and libmpeg2: a unique_ptr
// whose deleter is the library's own release function.
#include <memory>

namespace sim {

template <auto Release>
struct CRelease {
    template <class T>
    void operator()(T* p) const {
        if (p) Release(p);
    }
};

template <class T, auto Release>
using CPtr = std::unique_ptr<T, CRelease<Release>>;

}  // namespace sim

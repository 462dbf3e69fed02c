#include "estring.h"

#include <cstdarg>
#include <cstdio>

eString& eString::upper() {
    // ASCII only: bytes of multi-byte UTF-8 sequences are never in 'a'..'z'.
    for (char& c : *this)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return *this;
}

eString& eString::sprintf(const char* fmt, ...) {
    // Measure first, then format into the string itself: any length fits.
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    const int needed = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    if (needed < 0) {
        va_end(again);
        clear();
        return *this;
    }
    std::string out(static_cast<size_type>(needed) + 1, '\0');
    std::vsnprintf(&out[0], out.size(), fmt, again);
    va_end(again);
    out.resize(static_cast<size_type>(needed));
    assign(std::move(out));
    return *this;
}

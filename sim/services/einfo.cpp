// getInfo: one key of a file of "key=value" lines.
//
// The file is read as bytes, in blocks, and scanned line by line; the scan
// stops at the first exact match. Lines without "=" are ignored; NUL bytes and
// other binary content are just bytes of a line. The `path` read from the
// settings file is noted for the status line (musicfolder.h).
#include "einfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "posix/uniquefd.h"
#include "services/musicfolder.h"

namespace {

// Files this large are read only this far (a device or a runaway file must
// not exhaust memory); comment dumps with embedded pictures stay well below.
constexpr size_t kMaxBytes = 16 << 20;

bool equalsIgnoringAsciiCase(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

class KeyLookup {
public:
    explicit KeyLookup(const char* key) : key_(key), keyLength_(std::strlen(key)) {}

    // Looks at one line (without its line feed); true once the exact key is found.
    bool offer(const char* line, size_t length) {
        if (length > 0 && line[length - 1] == '\r') --length;
        const void* eq = std::memchr(line, '=', length);
        if (!eq) return false;
        const size_t keyLength = static_cast<size_t>(static_cast<const char*>(eq) - line);
        if (keyLength != keyLength_) return false;
        const char* value = line + keyLength + 1;
        const size_t valueLength = length - keyLength - 1;
        if (std::memcmp(line, key_, keyLength) == 0) {
            value_.assign(value, valueLength);
            return true;
        }
        if (!haveCaseless_ && equalsIgnoringAsciiCase(line, key_, keyLength)) {
            value_.assign(value, valueLength);
            haveCaseless_ = true;
        }
        return false;
    }

    // The exact match once offer() returned true, else the first caseless one.
    eString& value() { return value_; }

private:
    const char* key_;
    size_t keyLength_;
    bool haveCaseless_ = false;
    eString value_;
};

eString lookUp(const char* file, const char* key) {
    // O_NONBLOCK: a FIFO must not hang the GUI thread; regular files ignore it.
    sim::UniqueFd fd(::open(file, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) return eString();

    KeyLookup lookup(key);
    std::string pending;  // the part of the file not yet scanned: an unfinished line
    char block[64 * 1024];
    size_t total = 0;
    while (total < kMaxBytes) {
        const ssize_t n = ::read(fd.get(), block, std::min(sizeof block, kMaxBytes - total));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += static_cast<size_t>(n);
        pending.append(block, static_cast<size_t>(n));
        size_t start = 0;
        for (;;) {
            const void* nl = std::memchr(pending.data() + start, '\n', pending.size() - start);
            if (!nl) break;
            const size_t end = static_cast<size_t>(static_cast<const char*>(nl) - pending.data());
            if (lookup.offer(pending.data() + start, end - start)) return std::move(lookup.value());
            start = end + 1;
        }
        pending.erase(0, start);
    }
    if (!pending.empty()) lookup.offer(pending.data(), pending.size());  // a last line without a line feed
    return std::move(lookup.value());
}

}  // namespace

eString getInfo(const char* file, const char* key) {
    if (!file || !key) return eString();
    eString value = lookUp(file, key);
    sim::noteSettingsLookup(file, key, value);
    return value;
}

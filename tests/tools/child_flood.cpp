// Test child: writes OUT bytes to stdout and ERR bytes to stderr, interleaved
// in blocks, then exits with code STATUS.
//   child_flood OUT ERR STATUS
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

bool writeSome(int fd, const std::vector<char>& block, long& left) {
    const size_t n = static_cast<size_t>(std::min<long>(left, static_cast<long>(block.size())));
    size_t done = 0;
    while (done < n) {
        const ssize_t w = write(fd, block.data() + done, n - done);
        if (w <= 0) return false;
        done += static_cast<size_t>(w);
    }
    left -= static_cast<long>(n);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 64;
    long out = std::atol(argv[1]);
    long err = std::atol(argv[2]);
    std::vector<char> block(48 * 1024);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>('a' + i % 26);
    while (out > 0 || err > 0) {
        if (out > 0 && !writeSome(1, block, out)) return 65;
        if (err > 0 && !writeSome(2, block, err)) return 65;
    }
    return std::atoi(argv[3]);
}

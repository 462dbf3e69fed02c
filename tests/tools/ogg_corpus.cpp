// ogg_corpus: derives broken Ogg files from good ones, for the fuzzers' seed
// corpora and the tests that feed the player bad files.
//
//   ogg_corpus OUTDIR FILE...
//
// For each FILE it writes the file itself, truncations (one byte before and
// after every page start, half, three quarters, all but the last byte) and
// bit flips whose page checksums are recomputed, so that the damage reaches
// the Vorbis decoder instead of being dropped by the Ogg layer. With more
// than one FILE it also writes their concatenation (a chained stream) and
// flips and truncations inside each later link of it. The same inputs give
// the same outputs. Errors: a message on stderr, exit status 1.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

std::uint32_t crcTableEntry(std::uint32_t index) {
    std::uint32_t r = index << 24;
    for (int i = 0; i < 8; ++i) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : (r << 1);
    return r;
}

// The Ogg page checksum: CRC-32, polynomial 0x04c11db7, no reflection, start
// and final value 0, computed with the checksum field itself zeroed.
std::uint32_t oggCrc(const unsigned char* p, std::size_t n) {
    static std::uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (std::uint32_t i = 0; i < 256; ++i) table[i] = crcTableEntry(i);
        ready = true;
    }
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < n; ++i) crc = (crc << 8) ^ table[((crc >> 24) & 0xff) ^ p[i]];
    return crc;
}

// Offsets of the pages that parse whole from `from` on (a capture pattern,
// a header and a body that fit), resynchronising on "OggS" after damage.
std::vector<std::size_t> pageStarts(const Bytes& b) {
    std::vector<std::size_t> starts;
    std::size_t at = 0;
    while (at + 27 <= b.size()) {
        if (std::memcmp(&b[at], "OggS", 4) != 0) {
            ++at;
            continue;
        }
        const std::size_t segments = b[at + 26];
        if (at + 27 + segments > b.size()) break;
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += b[at + 27 + i];
        const std::size_t end = at + 27 + segments + body;
        if (end > b.size()) break;
        starts.push_back(at);
        at = end;
    }
    return starts;
}

void fixChecksums(Bytes& b) {
    for (std::size_t at : pageStarts(b)) {
        const std::size_t segments = b[at + 26];
        std::size_t len = 27 + segments;
        for (std::size_t i = 0; i < segments; ++i) len += b[at + 27 + i];
        std::memset(&b[at + 22], 0, 4);
        const std::uint32_t crc = oggCrc(&b[at], len);
        for (int i = 0; i < 4; ++i) b[at + 22 + i] = static_cast<unsigned char>(crc >> (8 * i));
    }
}

// A small fixed generator: the corpus is the same on every machine.
struct Prng {
    std::uint64_t state;
    std::uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    std::size_t below(std::size_t n) { return n ? static_cast<std::size_t>(next() % n) : 0; }
};

class Writer {
public:
    explicit Writer(std::string dir) : dir_(std::move(dir)) {}
    bool put(const std::string& name, const Bytes& b) {
        std::ofstream out(dir_ + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        if (!out) {
            std::fprintf(stderr, "ogg_corpus: cannot write %s/%s\n", dir_.c_str(), name.c_str());
            ok_ = false;
        }
        return ok_;
    }
    bool ok() const { return ok_; }

private:
    std::string dir_;
    bool ok_ = true;
};

// Truncations and checksum-true bit flips of b[from, to) under names NAME-...
void derive(Writer& w, const std::string& name, const Bytes& b, std::size_t from, std::size_t to,
            std::uint64_t seed) {
    std::vector<std::size_t> cuts;
    for (std::size_t at : pageStarts(b))
        if (at >= from && at < to) cuts.insert(cuts.end(), {at > 0 ? at - 1 : 0, at + 1, at + 28});
    const std::size_t span = to - from;
    cuts.insert(cuts.end(), {from + span / 2, from + span * 3 / 4, to - 1});
    for (std::size_t cut : cuts)
        if (cut > 0 && cut < b.size())
            w.put(name + "-cut" + std::to_string(cut), Bytes(b.begin(), b.begin() + static_cast<long>(cut)));

    Prng rng{seed * 0x9e3779b97f4a7c15ull + 1};
    for (int i = 0; i < 24 && span > 0; ++i) {
        Bytes flipped = b;
        const int bits = 1 + static_cast<int>(rng.below(3));
        for (int k = 0; k < bits; ++k)
            flipped[from + rng.below(span)] ^= static_cast<unsigned char>(1u << rng.below(8));
        fixChecksums(flipped);
        w.put(name + "-flip" + std::to_string(i), flipped);
    }
}

bool readAll(const char* path, Bytes& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "ogg_corpus: cannot read %s\n", path);
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::string baseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: ogg_corpus OUTDIR FILE...\n");
        return 1;
    }
    Writer w(argv[1]);
    Bytes chain;
    std::vector<std::size_t> linkStarts;
    for (int i = 2; i < argc; ++i) {
        Bytes b;
        if (!readAll(argv[i], b)) return 1;
        const std::string name = baseName(argv[i]);
        w.put(name, b);
        derive(w, name, b, 0, b.size(), static_cast<std::uint64_t>(i));
        linkStarts.push_back(chain.size());
        chain.insert(chain.end(), b.begin(), b.end());
    }
    if (argc > 3) {
        w.put("chain", chain);
        linkStarts.push_back(chain.size());
        for (std::size_t link = 1; link + 1 < linkStarts.size(); ++link)
            derive(w, "chain-link" + std::to_string(link), chain, linkStarts[link], linkStarts[link + 1],
                   100 + link);
    }
    return w.ok() ? 0 : 1;
}

// Broken and hostile Ogg files: truncated, bit-flipped with valid page
// checksums, with a huge comment header, chained with a broken later link.
// The player never crashes, hangs or leaks, closes every file, and shows
// either the track's labels or the previous ones.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <stdexcept>

#include "oggfixture.h"
#include "playerfixture.h"
#include "posix/childgroup.h"
#include "posix/dirstream.h"
#include "posix/pipepair.h"
#include "trackreader.h"

namespace {

using testing_support::OggTrack;
using testing_support::readFile;

// An Ogg file as its pages, each rewritable with a fresh checksum.
struct OggPages {
    std::vector<std::string> pages;

    explicit OggPages(const std::string& bytes) {
        size_t at = 0;
        while (at + 27 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0) {
            const size_t segments = static_cast<unsigned char>(bytes[at + 26]);
            size_t length = 27 + segments;
            for (size_t i = 0; i < segments; ++i) length += static_cast<unsigned char>(bytes[at + 27 + i]);
            pages.push_back(bytes.substr(at, length));
            at += length;
        }
    }
    static void checksum(std::string& page) {
        for (int i = 22; i < 26; ++i) page[static_cast<size_t>(i)] = 0;
        std::uint32_t crc = 0;
        for (char c : page) {
            crc ^= static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 24;
            for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        }
        for (int i = 0; i < 4; ++i) page[static_cast<size_t>(22 + i)] = static_cast<char>(crc >> (8 * i));
    }
    // The pages from `first` to before `last` with another stream serial number.
    std::string asStream(std::uint32_t serial, size_t first = 0, size_t last = SIZE_MAX) const {
        std::string out;
        for (size_t i = first; i < std::min(last, pages.size()); ++i) {
            std::string page = pages[i];
            for (int b = 0; b < 4; ++b)
                page[static_cast<size_t>(14 + b)] = static_cast<char>(serial >> (8 * b));
            checksum(page);
            out += page;
        }
        return out;
    }
    std::string joined() const {
        std::string out;
        for (const std::string& p : pages) out += p;
        return out;
    }
};

std::string writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Both throw where /proc cannot tell: a count of none would never grow.
size_t openDescriptors() {
    size_t n = 0;
    sim::DirStream d("/proc/self/fd");
    if (!d) throw std::runtime_error("cannot list /proc/self/fd");
    while (d.next()) ++n;
    return n;
}

long residentKb() {
    long pages = 0, resident = 0;
    if (!(std::ifstream("/proc/self/statm") >> pages >> resident))
        throw std::runtime_error("cannot read /proc/self/statm");
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

class HostileFiles : public testing_support::PlayerTest {
protected:
    std::string fixture() {
        OggTrack want;
        want.seconds = 120;  // silence packs tight: this gives a few audio pages
        want.comments = {"title=Clean", "artist=Maker", "album=Set"};
        const std::string path = root.path("clean.ogg");
        EXPECT_TRUE(testing_support::makeOgg(path, want));
        return readFile(path);
    }
    testing_support::FakeDecoder decoder{root};
};

TEST_F(HostileFiles, BrokenFilesNeverCrashAndLeaveSaneLabels) {
    decoder.lifetimeMs(0);
    const OggPages clean(fixture());
    ASSERT_GE(clean.pages.size(), 5u);
    const std::string bytes = clean.joined();
    const auto flipped = [&](size_t page, size_t offset, unsigned char mask) {
        OggPages p = clean;
        std::string& pg = p.pages[page];
        pg[offset % pg.size()] = static_cast<char>(pg[offset % pg.size()] ^ mask);
        OggPages::checksum(pg);
        return p.joined();
    };
    const size_t last = clean.pages.size() - 1;
    const std::pair<const char*, std::string> cases[] = {
        {"cut in the first page", bytes.substr(0, 20)},
        {"only the first page", clean.pages[0]},
        {"cut in the setup header", bytes.substr(0, clean.pages[0].size() + clean.pages[1].size() / 2)},
        {"cut in the audio", bytes.substr(0, bytes.size() / 2)},
        {"cut in the last page", bytes.substr(0, bytes.size() - 10)},
        {"channel count flipped", flipped(0, 28 + 11, 0xFF)},
        {"rate flipped", flipped(0, 28 + 12 + 3, 0x80)},
        {"comment length flipped", flipped(1, 28 + 7 + 3, 0x7F)},
        {"setup header flipped", flipped(1, clean.pages[1].size() - 40, 0x10)},
        {"last granule flipped", flipped(last, 6 + 7, 0x40)},
        {"last granule negative", flipped(last, 6 + 7, 0x80)},
        {"audio flipped", flipped(2, 200, 0x01)},
    };
    writeSettings("0", "0", musicDir());
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        const std::string file = writeBytes(musicDir() + "/hostile.ogg", content);
        auto w = makePlayer();
        const size_t fds = openDescriptors();
        const size_t runs = decoder.runs().size();
        testing::internal::CaptureStderr();
        w->play();
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(testing_support::runLoopUntil([&] { return decoder.runs().size() == runs + 1; }))
            << "the decoder runs whatever the file holds";
        if (!err.empty()) {
            EXPECT_EQ(err.rfind("not ogg-file " + file, 0), 0u) << err;
            EXPECT_EQ(w->lbTitle->getText(), "") << "labels keep their texts";
        } else {
            EXPECT_EQ(w->lbTitle->getText().rfind("Title: ", 0), 0u);
            EXPECT_EQ(w->lbRate->getText().rfind("Samplerate: ", 0), 0u);
            EXPECT_EQ(w->lbTime->getText().rfind("Time:   ", 0), 0u);
        }
        ASSERT_TRUE(testing_support::runLoopUntil([&] { return w->app == nullptr; }));
        EXPECT_EQ(openDescriptors(), fds) << "the track's file was closed";
    }
}

TEST_F(HostileFiles, HugeCommentHeaderIsShownWhole) {
    decoder.lifetimeMs(0);
    OggTrack want;
    const std::string big(100000, 'x');
    for (int i = 0; i < 15; ++i) want.comments.push_back("filler" + std::to_string(i) + "=" + big);
    want.comments.push_back("title=" + big);
    const std::string file = musicDir() + "/big.ogg";
    ASSERT_TRUE(testing_support::makeOgg(file, want));
    writeSettings("0", "0", musicDir());
    auto w = makePlayer();
    w->play();
    EXPECT_EQ(w->lbTitle->getText(), "Title: " + big);
    EXPECT_EQ(w->lbArtist->getText(), "Artist: ");
    EXPECT_EQ(w->lbTime->getText(), "Time:   0:1");
    EXPECT_GT(readFile(root.commentDump()).size(), 1600000u);
}

TEST_F(HostileFiles, ValidStartFollowedByALongStretchWithoutPagesIsRefusedAtOnce) {
    decoder.lifetimeMs(0);
    // A download preallocated with zeros and never filled: the library searches
    // backwards from the end for the last page, rereading the rest each step.
    const std::string file = writeBytes(musicDir() + "/unfinished.ogg", fixture());
    ASSERT_EQ(::truncate(file.c_str(), 512L << 20), 0);  // sparse: costs no disk
    writeSettings("0", "0", musicDir());
    auto w = makePlayer();
    testing::internal::CaptureStderr();
    w->play();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "not ogg-file " + file + ": read error\n");
    EXPECT_EQ(w->lbTitle->getText(), "");
    ASSERT_TRUE(testing_support::runLoopUntil([&] { return decoder.runs().size() == 1; }));
}

// Three links, the second of which has its headers but nothing else: the
// library fails the open and, inside itself, loses what it had read of the
// links (about 100 KB each time).
std::string brokenChain(const OggPages& clean) {
    return clean.asStream(1) + clean.asStream(2, 0, 2) + clean.asStream(3);
}

// Runs `fn` in a child process and returns what it wrote to the pipe; the
// library's own leak then cannot reach this process's leak check.
std::string inChild(const std::function<std::string()>& fn) {
    sim::PipePair pipe;
    if (!pipe) return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        pipe.readEnd.close();
        const std::string out = fn();
        const ssize_t written = ::write(pipe.writeEnd.get(), out.data(), out.size());
        ::_exit(written == static_cast<ssize_t>(out.size()) ? 0 : 1);
    }
    sim::ChildGroup child(pid);
    pipe.writeEnd.close();
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = ::read(pipe.readEnd.get(), buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    child.wait();
    return out;
}

TEST_F(HostileFiles, RepeatedOpensOfABrokenChainDoNotGrowTheProcess) {
    const OggPages clean(fixture());
    const std::string file = writeBytes(musicDir() + "/chain.ogg", brokenChain(clean));
    // Opens the file 200 times as play() does; reports each result and the growth in KB.
    const auto opens = [&](bool guarded) {
        return inChild([&, guarded] {
            OggVorbis_File vf;
            refusedStreams refused;
            int first = 0, same = 0;
            long before = 0;
            for (int i = 0; i < 200; ++i) {
                refusedStreams fresh;
                trackReader track(vf, inputFile::open(file.c_str()), guarded ? refused : fresh);
                const int result = track.open();
                if (i == 0) first = result;
                if (result == first) ++same;
                if (i == 0) before = residentKb();
            }
            return std::to_string(first) + " " + std::to_string(same) + " " +
                   std::to_string(residentKb() - before);
        });
    };
    int first = 0, same = 0;
    long growthKb = -1, unguardedKb = -1;
    ASSERT_EQ(std::sscanf(opens(true).c_str(), "%d %d %ld", &first, &same, &growthKb), 3);
    EXPECT_EQ(first, OV_EREAD);
    EXPECT_EQ(same, 200) << "every open fails the same way";
    EXPECT_LT(growthKb, 2048);
    // Without the memory of refused files the library's leak shows.
    ASSERT_EQ(std::sscanf(opens(false).c_str(), "%d %d %ld", &first, &same, &unguardedKb), 3);
    EXPECT_GT(unguardedKb, 10 * 1024) << "the fixture no longer shows the library's leak";
    RecordProperty("resident_growth_kb_guarded", static_cast<int>(growthKb));
    RecordProperty("resident_growth_kb_unguarded", static_cast<int>(unguardedKb));
}

TEST_F(HostileFiles, AChangedFileIsHandedToTheLibraryAgain) {
    decoder.lifetimeMs(0);
    const std::string file = writeBytes(musicDir() + "/later.ogg", "not yet");
    writeSettings("0", "0", musicDir());
    auto w = makePlayer();
    testing::internal::CaptureStderr();
    w->play();
    w->play();
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "not ogg-file " + file + ": not a Vorbis stream\nnot ogg-file " + file + ": not a Vorbis stream\n");
    // Replaced by a good stream: a new file, read in full.
    OggTrack want;
    want.comments = {"title=Now Good"};
    ASSERT_TRUE(testing_support::makeOgg(root.path("good.ogg"), want));
    ASSERT_EQ(::rename(root.path("good.ogg").c_str(), file.c_str()), 0);
    w->play();
    EXPECT_EQ(w->lbTitle->getText(), "Title: Now Good");
}

}  // namespace

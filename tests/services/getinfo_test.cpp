// getInfo: one key of a file of "key=value" lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "einfo.h"
#include "temproot.h"

namespace {

using testing_support::TempRoot;

// A string literal with its NUL bytes, without the terminating one.
template <size_t N>
std::string bytes(const char (&literal)[N]) {
    // N counts the terminating NUL, hence N - 1. The length has to be passed because a string
    // built from the pointer alone stops at the first NUL: "v\0w" would become "v" instead of
    // three bytes.
    return std::string(literal, N - 1);
}

// One lookup in one file. The content is a std::string so that it can hold NUL bytes. An expected
// "" covers both a missing key and an empty value, since getInfo returns the same for the two.
struct InfoCase {
    const char* what;
    std::string content;
    const char* key;
    std::string expected;
};

// An exact match anywhere in the file beats an earlier caseless one, so a caseless hit can only be
// used once the rest of the file has been searched: "TITLE=upper" then "title=lower" gives "lower"
// for "title". The first '=' splits the line, so "k=a=b=" has the value "a=b=".
TEST(GetInfo, LooksUpKeysByTheLineRules) {
    const std::string bigValue(200 * 1024, 'v');  // crosses the reader's block boundaries
    const std::vector<InfoCase> cases = {
        {"plain lookup", "a=1\nb=2\n", "b", "2"},
        {"first exact match wins", "k=1\nk=2\n", "k", "1"},
        {"exact match beats an earlier caseless one", "TITLE=upper\ntitle=lower\n", "title", "lower"},
        {"caseless match when there is no exact one", "Title=mixed\n", "title", "mixed"},
        {"first caseless match wins", "TiTle=one\nTITLE=two\n", "title", "one"},
        {"an exact empty value still wins", "artist=\nARTIST=x\n", "artist", ""},
        {"case folding is ASCII only", "\xc3\x84RTIST=x\n", "\xc3\xa4rtist", ""},
        {"value runs to the end of the line", "k=a b  \n", "k", "a b  "},
        {"value may hold '='", "k=a=b=\n", "k", "a=b="},
        {"trailing CR is dropped", "k=v\r\n", "k", "v"},
        {"only the trailing CR is dropped", "k=a\rb\r\r\n", "k", "a\rb\r"},
        {"last line without a line feed", "a=1\nk=last", "k", "last"},
        {"lines without '=' are ignored", "k\njunk line\nk=v\n", "k", "v"},
        {"a line without '=' is no key", "just text\n", "just text", ""},
        {"blanks belong to the key", "k =v\n k=w\n", "k", ""},
        {"key must match as a whole", "key=1\nke=2\n", "k", ""},
        {"missing key", "a=1\n", "b", ""},
        {"empty file", "", "k", ""},
        {"empty key matches '=' at the start", "=x\n", "", "x"},
        {"NUL bytes are bytes", bytes("k\0=x\nk=v\0w\n"), "k", bytes("v\0w")},
        {"binary bytes around the line", bytes("\xff\xfe\0\x01=\x80\n\0\0\nk=found\n\xff"), "k", "found"},
        {"long values come back whole", "a=1\nk=" + bigValue + "\nz=2\n", "k", bigValue},
        {"keys after a long line are found", "a=" + bigValue + "\nk=after\n", "k", "after"},
    };
    TempRoot root;
    int n = 0;
    for (const InfoCase& c : cases) {
        // Each case gets a file of its own (info/0, info/1 and so on), so no content carries over
        // from the case before.
        const std::string file = root.write("info/" + std::to_string(n++), c.content);
        EXPECT_EQ(getInfo(file.c_str(), c.key), c.expected) << c.what;
    }
}

TEST(GetInfo, FindsAKeyInAMegabyteOfBinaryNoise) {
    std::string noise;
    // A fixed seed makes the noise the same in every run, so a failure can be repeated.
    unsigned state = 12345;
    for (int i = 0; i < (1 << 20); ++i) {
        // The unsigned arithmetic wraps by definition. The top byte is taken because the low bits
        // of such a generator repeat after short periods.
        state = state * 1103515245u + 12345u;
        noise += static_cast<char>(state >> 24);
    }
    TempRoot root;
    // The line feeds on both sides keep the noise from running into the key or the value.
    const std::string file = root.write("noise", noise + "\ntitle=Found\n" + noise);
    EXPECT_EQ(getInfo(file.c_str(), "title"), "Found");
}

TEST(GetInfo, WhatIsNoReadableFileGivesEmpty) {
    TempRoot root;
    // A folder can be opened for reading on Linux and only the read fails, so this is a different
    // path from the missing file.
    root.mkdirs("adir");
    EXPECT_EQ(getInfo(root.path("missing").c_str(), "k"), "");
    EXPECT_EQ(getInfo(root.path("adir").c_str(), "k"), "");
    EXPECT_EQ(getInfo(nullptr, "k"), "");
    // The file is readable and has a key, which leaves the null key as the only reason for the
    // empty result.
    const std::string file = root.write("f", "k=v\n");
    EXPECT_EQ(getInfo(file.c_str(), nullptr), "");
}

}  // namespace

#pragma once
// How a fuzz target reports a finding: a line on stderr, its box root removed
// (the engine keeps the input that found it), then abort.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "temproot.h"

// The box root of this run, once the target has made it.
inline std::string& fuzzRoot() {
    static std::string dir;
    return dir;
}

[[noreturn]] inline void fuzzFail(const char* target, const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s: %s: \"%s\"\n", target, what, detail.c_str());
    if (!fuzzRoot().empty()) testing_support::removeTree(fuzzRoot());
    std::abort();
}

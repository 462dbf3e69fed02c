#pragma once
// The tests' decoder command: installed as the box's /bin/vorbis, it records
// every start with its argument vector and the times it started and ended.
#include <string>
#include <vector>

#include "temproot.h"

namespace testing_support {

class FakeDecoder {
public:
    struct Run {
        long long startNs = 0;
        long long endNs = -1;  // -1: killed, or still running
        int pid = 0;
        std::vector<std::string> argv;
    };

    // Installs the fake at the root's /bin/vorbis (or `at`, relative to the root).
    explicit FakeDecoder(const TempRoot& root, const std::string& at = "/bin/vorbis");
    ~FakeDecoder();

    // Each run lives until release() (true), or for `ms` milliseconds.
    void hold(bool on);
    void release();  // lets every held run end
    void lifetimeMs(int ms);
    void exitCode(int code);

    std::vector<Run> runs() const;
    // The file argument (argv[2]) of every run, in order.
    std::vector<std::string> files() const;
    const std::string& command() const { return command_; }

private:
    std::string log_;
    std::string holdFile_;
    std::string command_;
};

}  // namespace testing_support

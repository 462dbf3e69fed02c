#pragma once
// The tests' decoder commands: installed as the box's /bin/vorbis, they record
// every start with its argument vector. The fake plays as told through the
// test's environment; fault_decoder misbehaves as $FAULT_MODE says.
#include <sys/types.h>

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

// fault_decoder's log ($FAULT_LOG): one entry per start.
struct FaultDecoderStart {
    pid_t pid = 0, pgid = 0;
    std::vector<std::string> argv;
};
struct FaultDecoderLog {
    std::vector<FaultDecoderStart> starts;
    std::vector<pid_t> grandchildren;
};
FaultDecoderLog readFaultDecoderLog(const std::string& path);

// Installs fault_decoder as the root's /bin/vorbis.
void installFaultDecoder(const TempRoot& root);
// Its environment: what it does, and where it logs.
std::vector<std::string> faultDecoderEnv(const std::string& mode, const std::string& log);

}  // namespace testing_support

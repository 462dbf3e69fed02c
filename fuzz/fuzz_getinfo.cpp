// getInfo on arbitrary file contents: never crashes, and whatever it returns
// is the rest of one line of the file after a key that matches.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "einfo.h"

namespace {

std::string scratchFile() {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz-getinfo-" + std::to_string(::getpid());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first line is the key, the rest the file.
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t nl = input.find('\n');
    std::string key = input.substr(0, nl);
    key = key.substr(0, key.find('\0'));
    const std::string content = nl == std::string::npos ? std::string() : input.substr(nl + 1);

    static const std::string path = scratchFile();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);

    const eString value = getInfo(path.c_str(), key.c_str());
    if (value.find('\n') != std::string::npos) std::abort();
    if (!value.empty() && content.find("=" + value) == std::string::npos) std::abort();
    ::unlink(path.c_str());
    return 0;
}

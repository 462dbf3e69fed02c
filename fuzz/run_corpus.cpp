// Runs a fuzz target over the files given on the command line (or the files of
// the directories given), so the seed corpora run as ordinary tests without
// the fuzzing engine.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "posix/dirstream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

int runFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    int ran = 0;
    for (int i = 1; i < argc; ++i) {
        struct stat st;
        if (::stat(argv[i], &st) != 0) continue;
        if (!S_ISDIR(st.st_mode)) {
            ran += runFile(argv[i]);
            continue;
        }
        sim::DirStream d(argv[i]);
        while (const dirent* e = d.next())
            if (e->d_name[0] != '.') ran += runFile(std::string(argv[i]) + "/" + e->d_name);
    }
    std::printf("%d inputs ran\n", ran);
    return ran > 0 ? 0 : 1;
}

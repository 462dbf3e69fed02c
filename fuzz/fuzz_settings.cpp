// The settings writer and readers on any path text the setup dialog can hold
// (any bytes but NUL) and both flags. The first byte picks the case:
//   bit 0, bit 1  the small-window and background flags saved
//   bit 2         the settings file is a link into another folder, as boxes
//                 link it into persistent storage: the save goes through it
//   bit 7         the rest is not a path but a whole settings file to read
// A save either is refused, leaving the old file exactly as it was and no
// temporary file, or writes the three lines that read back as saved: a path
// never turns into a line or a key of its own.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzzfail.h"
#include "posix/dirstream.h"
#include "settings.h"
#include "temproot.h"

namespace {

const char* const kOldFile = "mini=1\nbackground=0\npath=/old music\n";

[[noreturn]] void fail(const char* what, const std::string& detail) {
    fuzzFail("fuzz_settings", what, detail);
}

int entries(const std::string& dir) {
    sim::DirStream d(dir.c_str());
    if (!d) std::abort();
    int n = 0;
    while (const dirent* e = d.next())
        if (e->d_name[0] != '.' || (e->d_name[1] && (e->d_name[1] != '.' || e->d_name[2]))) ++n;
    return n;
}

void writeRaw(const std::string& file, const std::string& text) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) std::abort();
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), f) != text.size()) std::abort();
    std::fclose(f);
}

void readAnyFile(const std::string& file, const std::string& text) {
    writeRaw(file, text);
    eString path, mini;
    settings::readPathAndMini(path, mini);
    const eString background = settings::readBackground();
    for (const eString& v : {path, mini, background})
        if (v.find('\n') != eString::npos) fail("a value read holds a line feed", v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static testing_support::TempRoot root;
    fuzzRoot() = root.dir();
    static const std::string file = root.settingsFile();
    static const std::string dir = root.path("/var/qelbar/config");
    if (size == 0) return 0;

    std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 0x80) {
        readAnyFile(file, rest);
        return 0;
    }
    const eString path = rest.substr(0, rest.find('\0'));
    const eString mini = (data[0] & 1) ? "1" : "0";
    const eString background = (data[0] & 2) ? "1" : "0";

    static const std::string persistent = root.path("/persist/settings.conf");
    const bool linked = data[0] & 4;
    ::unlink(file.c_str());
    if (linked) {
        root.mkdirs("persist");
        if (::symlink(persistent.c_str(), file.c_str()) != 0) std::abort();
    }
    writeRaw(linked ? persistent : file, kOldFile);
    const bool saved = settings::write(mini, background, path);
    bool readable = false;
    const std::string text = testing_support::readFile(file, &readable);
    if (!readable) fail("settings file gone", path);
    if (entries(dir) != 1) fail("a temporary file was left", path);
    struct stat st;
    if (linked && (::lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)))
        fail("the link was replaced by a file", path);
    if (linked && entries(root.path("/persist")) != 1)
        fail("a temporary file was left beside the target", path);
    if (!saved) {
        if (text != kOldFile) fail("a refused save changed the file", text);
        return 0;
    }
    if (text != "mini=" + mini + "\nbackground=" + background + "\npath=" + path + "\n")
        fail("saved text is not the three lines", text);
    eString readPath, readMini;
    settings::readPathAndMini(readPath, readMini);
    if (readPath != path) fail("path read back differs", readPath);
    if (readMini != mini) fail("small-window flag read back differs", readMini);
    if (settings::readBackground() != background) fail("background flag read back differs", path);
    return 0;
}

/*
 * Gives a test a private box root on disk and takes it away again, with helpers to fill and
 * inspect it. The constructor makes the directory and exports QELBAR_ROOT; the destructor unsets
 * it and deletes the tree. mkdirs and write resolve names through path, which needs dir_ set
 * first. The environment is process-wide, so a second live object would redirect the first one's
 * root.
 */
#include "temproot.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "posix/dirstream.h"

namespace testing_support {

void removeTree(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a symlink is unlinked and its target left alone. A missing
    // path is silently ignored.
    if (::lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        ::chmod(path.c_str(), 0700);
        sim::DirStream d(path.c_str());
        while (const dirent* e = d.next()) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") removeTree(path + "/" + name);
        }
        d.close();
        ::rmdir(path.c_str());
    } else {
        ::unlink(path.c_str());
    }
}

namespace {}  // namespace

TempRoot::TempRoot() {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/rodere-test-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so templ holds the real name afterwards.
    if (!::mkdtemp(&templ[0])) throw std::runtime_error("mkdtemp failed");
    dir_ = templ;
    mkdirs("bin");
    mkdirs("var/qelbar/config");
    mkdirs("var/qelbar/plugins");
    mkdirs("tmp");
    ::setenv("QELBAR_ROOT", dir_.c_str(), 1);
    // The stand-in decoder keeps time without probing for a sound device.
    ::setenv("VORBIS_NO_AUDIO", "1", 1);
}

TempRoot::~TempRoot() {
    ::unsetenv("QELBAR_ROOT");
    removeTree(dir_);
}

std::string TempRoot::path(const std::string& rel) const {
    if (rel.empty()) return dir_;
    // A leading slash still means the box root, so "/tmp/x" and "tmp/x" give the same path.
    return rel[0] == '/' ? dir_ + rel : dir_ + "/" + rel;
}

std::string TempRoot::mkdirs(const std::string& rel) const {
    const std::string full = path(rel);
    // Starts past the root and its slash, then makes each prefix in turn: var, var/qelbar,
    // var/qelbar/config. Results are ignored, so existing directories do no harm.
    for (size_t i = dir_.size() + 1; i <= full.size(); ++i)
        if (i == full.size() || full[i] == '/') ::mkdir(full.substr(0, i).c_str(), 0755);
    return full;
}

std::string TempRoot::write(const std::string& rel, const std::string& content, int mode) const {
    const std::string full = path(rel);
    const size_t slash = full.rfind('/');
    // For a file directly under the root the last slash sits at dir_.size(), and there is nothing
    // to make; "music/a.ogg" passes "music".
    if (slash > dir_.size()) mkdirs(full.substr(dir_.size() + 1, slash - dir_.size() - 1));
    {
        // The inner block closes the stream, so the content is flushed before the mode changes and
        // the path is returned.
        std::ofstream out(full, std::ios::binary | std::ios::trunc);
        out << content;
    }
    ::chmod(full.c_str(), static_cast<mode_t>(mode));
    return full;
}

void TempRoot::writeSettings(const std::string& mini, const std::string& background,
                             const std::string& path) const {
    write("/var/qelbar/config/rodere_varoer.conf",
          "mini=" + mini + "\nbackground=" + background + "\npath=" + path + "\n");
}

std::string readFile(const std::string& path, bool* ok) {
    std::ifstream in(path, std::ios::binary);
    // Taken before reading, so an empty file still reports true.
    if (ok) *ok = static_cast<bool>(in);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool exists(const std::string& path) {
    struct stat st;
    // A dangling symlink counts as existing, since lstat looks at the link itself.
    return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> directoryOrder(const std::string& dir) {
    std::vector<std::string> names;
    sim::DirStream d(dir.c_str());
    while (const dirent* e = d.next()) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    return names;
}

std::vector<std::string> listDir(const std::string& dir) {
    std::vector<std::string> names = directoryOrder(dir);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testing_support

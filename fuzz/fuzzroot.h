#pragma once
// A box root of the fuzz target's own: a temporary directory with the box's
// folders, QELBAR_ROOT pointing at it, removed when the program ends normally.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

class FuzzRoot {
public:
    FuzzRoot() {
        const char* base = std::getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/fuzz-root-XXXXXX";
        if (!::mkdtemp(&templ[0])) std::abort();
        dir_ = templ;
        for (const char* d : {"/bin", "/var", "/var/qelbar", "/var/qelbar/config", "/tmp"}) mkdir(d);
        ::setenv("QELBAR_ROOT", dir_.c_str(), 1);
    }
    ~FuzzRoot() { removeTree(dir_); }
    FuzzRoot(const FuzzRoot&) = delete;
    FuzzRoot& operator=(const FuzzRoot&) = delete;

    std::string path(const std::string& rel) const { return dir_ + rel; }
    void mkdir(const std::string& rel) const { ::mkdir(path(rel).c_str(), 0755); }
    std::string settingsFile() const { return path("/var/qelbar/config/rodere_varoer.conf"); }
    void writeSettings(const std::string& mini, const std::string& background,
                       const std::string& music) const {
        std::ofstream(settingsFile(), std::ios::binary)
            << "mini=" << mini << "\nbackground=" << background << "\npath=" << music << "\n";
    }

    static void removeTree(const std::string& p) {
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0) return;
        if (S_ISDIR(st.st_mode)) {
            if (DIR* d = ::opendir(p.c_str())) {
                while (dirent* e = ::readdir(d)) {
                    const std::string name = e->d_name;
                    if (name != "." && name != "..") removeTree(p + "/" + name);
                }
                ::closedir(d);
            }
            ::rmdir(p.c_str());
        } else {
            ::unlink(p.c_str());
        }
    }

private:
    std::string dir_;
};

inline std::string readWhole(const std::string& path, bool* ok) {
    std::ifstream in(path, std::ios::binary);
    *ok = static_cast<bool>(in);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
        current() = this;
    }
    ~FuzzRoot() {
        removeTree(dir_);
        current() = nullptr;
    }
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

    // The root of this run, so that a finding can remove it before aborting.
    static FuzzRoot*& current() {
        static FuzzRoot* root = nullptr;
        return root;
    }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

// Reports a finding and aborts, leaving no root behind (the input that found
// it is what the engine keeps).
[[noreturn]] inline void fuzzFail(const char* target, const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s: %s: \"%s\"\n", target, what, detail.c_str());
    if (FuzzRoot* root = FuzzRoot::current()) FuzzRoot::removeTree(root->dir());
    std::abort();
}

inline std::string readWhole(const std::string& path, bool* ok) {
    std::ifstream in(path, std::ios::binary);
    *ok = static_cast<bool>(in);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

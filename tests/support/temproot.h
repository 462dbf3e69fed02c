#pragma once
// A box root of its own for one test: a fresh temporary directory with the
// box's folders, QELBAR_ROOT pointing at it while the object lives, and all of
// it removed afterwards.
#include <string>
#include <vector>

namespace testing_support {

class TempRoot {
public:
    TempRoot();
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;
    ~TempRoot();

    const std::string& dir() const { return dir_; }
    // `rel` ("/bin/vorbis", "music/a.ogg") under the root.
    std::string path(const std::string& rel) const;

    std::string settingsFile() const { return path("/var/qelbar/config/rodere_varoer.conf"); }
    std::string commentDump() const { return path("/tmp/.vorbistemp"); }

    // Creates the directories of `rel`, relative to the root.
    std::string mkdirs(const std::string& rel) const;
    // Writes a file under the root (making its directories), returns its path.
    std::string write(const std::string& rel, const std::string& content, int mode = 0644) const;
    // The settings file with its three lines, as the setup dialog writes it.
    void writeSettings(const std::string& mini, const std::string& background, const std::string& path) const;

private:
    std::string dir_;
};

// Removes `path` and everything under it (made writable first).
void removeTree(const std::string& path);
// Reads a whole file; `ok` false when it does not open.
std::string readFile(const std::string& path, bool* ok = nullptr);
bool exists(const std::string& path);
// Names in a directory in the order it yields them, "." and ".." left out.
std::vector<std::string> directoryOrder(const std::string& dir);
// The same names, sorted.
std::vector<std::string> listDir(const std::string& dir);

}  // namespace testing_support

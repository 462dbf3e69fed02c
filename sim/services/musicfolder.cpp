#include "services/musicfolder.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>

namespace sim {
namespace {

constexpr char kSettingsFile[] = "/var/qelbar/config/rodere_varoer.conf";
constexpr char kKeptSuffix[] = ".kept";

std::optional<std::string>& folderRead() {
    static std::optional<std::string> folder;
    return folder;
}

// The note as the folder was when last looked at, and whether something may
// have changed it since.
std::string& noteNow() {
    static std::string note;
    return note;
}
bool& noteStale() {
    static bool stale = false;
    return stale;
}

// The box's settings file under the root that the player's fixed paths resolve in.
std::string settingsFile() {
    const char* root = std::getenv("QELBAR_ROOT");
    return std::string(root ? root : "") + kSettingsFile;
}

std::string realPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

bool endsWith(const char* s, size_t length, const char* tail, size_t tailLength) {
    return length >= tailLength && std::memcmp(s + length - tailLength, tail, tailLength) == 0;
}

// The settings file by its own name, or the copy a cut-short save kept beside
// the file it links to (read until the player puts it back). The name is
// compared in place, with no string made: getInfo asks at every lookup of
// the player's path, a rescan after Setup among them.
bool isSettingsFile(const char* file) {
    const size_t length = std::strlen(file);
    const size_t fixed = sizeof kSettingsFile - 1;
    if (endsWith(file, length, kSettingsFile, fixed)) {
        const char* root = std::getenv("QELBAR_ROOT");
        const size_t rootLength = root ? std::strlen(root) : 0;
        if (rootLength + fixed == length && std::memcmp(file, root ? root : "", rootLength) == 0) return true;
    }
    const size_t suffix = sizeof kKeptSuffix - 1;
    if (length <= suffix || !endsWith(file, length, kKeptSuffix, suffix)) return false;
    const std::string target = realPath(settingsFile());
    return !target.empty() && realPath(std::string(file, length - suffix)) == target;
}

}  // namespace

void noteSettingsLookup(const char* file, const char* key, const std::string& value) {
    if (std::strcmp(key, "path") != 0 || !isSettingsFile(file)) return;
    folderRead() = value;
    recheckMusicFolder();
}

// Only marked: the folder is looked at when the note is asked for, so that a
// run without a status line (headless) never looks.
void recheckMusicFolder() {
    noteStale() = true;
}

std::string missingMusicFolderNote() {
    if (!noteStale()) return noteNow();
    noteStale() = false;
    const std::optional<std::string>& folder = folderRead();
    struct stat st;
    if (!folder)
        noteNow().clear();
    else if (folder->empty())
        noteNow() = "no music folder is set (Setup sets it)";
    else if (::stat(folder->c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        noteNow().clear();
    else
        noteNow() = "no music folder (Setup changes it): " + *folder;
    return noteNow();
}

void forgetMusicFolder() {
    folderRead().reset();
    noteNow().clear();
    noteStale() = false;
}

}  // namespace sim

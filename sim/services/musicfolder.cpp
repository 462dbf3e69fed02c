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

// The settings file by its own name, or the copy a cut-short save kept beside
// the file it links to (read until the player puts it back).
bool isSettingsFile(const std::string& file) {
    const std::string settings = settingsFile();
    if (file == settings) return true;
    const size_t suffix = sizeof kKeptSuffix - 1;
    if (file.size() <= suffix || file.compare(file.size() - suffix, suffix, kKeptSuffix) != 0) return false;
    const std::string target = realPath(settings);
    return !target.empty() && realPath(file.substr(0, file.size() - suffix)) == target;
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

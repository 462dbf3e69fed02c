// A settings file with a second name (a hard link a backup scheme keeps): a
// save keeps the two one file, and a save cut short at any step leaves the
// old or the new settings under both names once the next reader has looked.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "settings.h"
#include "temproot.h"

namespace {

using testing_support::listDir;
using testing_support::readFile;
using testing_support::TempRoot;

const char* const kOld = "mini=0\nbackground=1\npath=/media/a/rather/long/music/folder\n";
const char* const kNew = "mini=1\nbackground=0\npath=/m\n";

struct LinkedSettings {
    TempRoot root;
    std::string file = root.settingsFile();
    std::string other = root.mkdirs("backup") + "/settings.conf";

    explicit LinkedSettings(const std::string& content) {
        root.write("/var/qelbar/config/rodere_varoer.conf", content, 0640);
        EXPECT_EQ(::link(file.c_str(), other.c_str()), 0);
    }
    bool saveNew() const { return settings::write("1", "0", "/m"); }
    void expectBothNamesHold(const std::string& content) const {
        EXPECT_EQ(readFile(file), content);
        EXPECT_EQ(readFile(other), content);
        struct stat a, b;
        ASSERT_EQ(::stat(file.c_str(), &a), 0);
        ASSERT_EQ(::stat(other.c_str(), &b), 0);
        EXPECT_EQ(a.st_ino, b.st_ino) << "still one file";
        EXPECT_EQ(a.st_nlink, 2u);
        EXPECT_EQ(a.st_mode & 07777, 0640u);
    }
    std::vector<std::string> configEntries() const { return listDir(root.path("/var/qelbar/config")); }
};

TEST(SettingsLinks, ASaveRewritesTheFileInPlaceUnderEveryName) {
    const LinkedSettings s(kOld);
    ASSERT_TRUE(s.saveNew());
    s.expectBothNamesHold(kNew);
    EXPECT_EQ(s.configEntries(), std::vector<std::string>{"rodere_varoer.conf"}) << "the kept copy went";
    EXPECT_EQ(settings::readBackground(), "0");
}

// The states a save can be cut short in, as the files beside the settings
// file show them: each reads as the old or the new settings, and puts both
// names right; the next save starts from there and leaves nothing beside it.
TEST(SettingsLinks, ASaveCutShortIsPutRightByTheNextReader) {
    const struct {
        const char* when;
        std::string file;     // the settings file's bytes
        const char* kept;     // FILE.kept, or none
        const char* keptTmp;  // FILE.kept.new, or none
        const char* reads;    // the settings then read
    } cases[] = {
        {"while the old content was copied", kOld, nullptr, "mini=0\nback", kOld},
        {"in the middle of the in-place write", std::string(kNew) + "ong/music/folder\n", kOld, nullptr,
         kOld},
        {"half way through the first line", std::string("mini=1\nbac") + (kOld + 10), kOld, nullptr, kOld},
        {"before the kept copy went", kNew, kOld, nullptr, kOld},
        {"during a save by rename", kOld, nullptr, nullptr, kOld},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        const LinkedSettings s(c.file);
        if (c.kept) s.root.write("/var/qelbar/config/rodere_varoer.conf.kept", c.kept);
        if (c.keptTmp) s.root.write("/var/qelbar/config/rodere_varoer.conf.kept.new", c.keptTmp);
        s.root.write("/var/qelbar/config/rodere_varoer.conf.new", "mini=1\n");

        eString path, mini;
        settings::readPathAndMini(path, mini);
        EXPECT_EQ(settings::format(mini, settings::readBackground(), path), c.reads);
        s.expectBothNamesHold(c.reads);

        ASSERT_TRUE(s.saveNew());
        s.expectBothNamesHold(kNew);
        EXPECT_EQ(s.configEntries(), std::vector<std::string>{"rodere_varoer.conf"});
    }
}

TEST(SettingsLinks, AKeptCopyThatCannotBePutBackIsReadInstead) {
    const LinkedSettings s(std::string(kNew) + "ong/music/folder\n");
    s.root.write("/var/qelbar/config/rodere_varoer.conf.kept", kOld);
    // A directory at the file's name: nothing can be written in place there.
    ASSERT_EQ(::unlink(s.file.c_str()), 0);
    s.root.mkdirs("/var/qelbar/config/rodere_varoer.conf");
    eString path, mini;
    settings::readPathAndMini(path, mini);
    EXPECT_EQ(path, "/media/a/rather/long/music/folder");
    EXPECT_EQ(mini, "0");
    EXPECT_EQ(settings::readBackground(), "1");
}

}  // namespace

// The settings file: readers, defaults, the flag rule and the writer.
#include "settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "temproot.h"

using testing_support::TempRoot;

namespace {

// One file content and the raw text each of its three values must read as. Nothing is trimmed or
// turned into a flag here, so "1 " and "yes" stand as they are.
struct ReadCase {
    const char* name;
    const char* content;  // null: no settings file
    const char* path;
    const char* mini;
    const char* background;
};

// The defaults "/" and "0" belong to a missing file only. In a file that exists, a key without a
// line reads as empty, as the "no path line" and "empty file" rows show; background is empty in
// both cases.
TEST(SettingsRead, DefaultsAndValues) {
    const ReadCase cases[] = {
        {"no file", nullptr, "/", "0", ""},
        {"all keys", "mini=1\nbackground=1\npath=/music\n", "/music", "1", "1"},
        {"no path line", "mini=0\nbackground=0\n", "", "0", "0"},
        {"no mini line", "background=1\npath=/m\n", "/m", "", "1"},
        {"empty file", "", "", "", ""},
        {"empty path", "mini=0\nbackground=0\npath=\n", "", "0", "0"},
        {"other order, blanks kept", "path=/a b/\nmini=1 \nbackground=yes\n", "/a b/", "1 ", "yes"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempRoot root;
        if (c.content) root.write("/var/qelbar/config/rodere_varoer.conf", c.content);
        // Preset so that a reader that leaves its output alone is caught: with fresh empty strings
        // the rows expecting "" would pass untouched.
        eString path = "unset", mini = "unset";
        settings::readPathAndMini(path, mini);
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(mini, c.mini);
        EXPECT_EQ(settings::readBackground(), c.background);
    }
}

TEST(SettingsRead, FlagIsOnOnlyForExactlyOne) {
    const std::pair<const char*, bool> cases[] = {{"1", true},     {"0", false},  {"", false},
                                                  {"1 ", false},   {" 1", false}, {"yes", false},
                                                  {"true", false}, {"11", false}};
    for (const auto& [value, on] : cases) EXPECT_EQ(settings::flagOn(value), on) << "'" << value << "'";
}

TEST(SettingsWrite, WritesExactlyThreeLines) {
    TempRoot root;
    root.write("/var/qelbar/config/rodere_varoer.conf",
               "mini=1\nextra=line\nbackground=1\npath=/old\nmore\n");
    ASSERT_TRUE(settings::write("0", "1", "/media/hdd/music/"));
    EXPECT_EQ(testing_support::readFile(root.settingsFile()),
              "mini=0\nbackground=1\npath=/media/hdd/music/\n");

    // An empty path still gets its line, so it reads back as "" and not as the "/" of a missing
    // file.
    ASSERT_TRUE(settings::write("1", "0", ""));
    EXPECT_EQ(testing_support::readFile(root.settingsFile()), "mini=1\nbackground=0\npath=\n");
    eString path, mini;
    settings::readPathAndMini(path, mini);
    EXPECT_EQ(path, "");
    EXPECT_EQ(mini, "1");
    // Nothing but the settings file is left in its directory.
    EXPECT_EQ(testing_support::listDir(root.path("/var/qelbar/config")),
              std::vector<std::string>{"rodere_varoer.conf"});
}

TEST(SettingsWrite, MissingDirectoryWritesNothing) {
    TempRoot root;
    // rmdir removes empty directories only, so this relies on a new TempRoot having no settings
    // file yet.
    ASSERT_EQ(::rmdir(root.path("/var/qelbar/config").c_str()), 0);
    EXPECT_FALSE(settings::write("0", "0", "/music"));
    EXPECT_FALSE(testing_support::exists(root.path("/var/qelbar/config")));
}

TEST(SettingsWrite, FailedWriteKeepsTheOldFile) {
    TempRoot root;
    const std::string old = "mini=1\nbackground=1\npath=/old\n";
    root.write("/var/qelbar/config/rodere_varoer.conf", old);

    // A file size limit makes the write fail part-way, as a full disk would.
    rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct sigaction ignore = {}, previous;
    // The default action of SIGXFSZ ends the process; with the signal ignored, a write at the
    // limit fails with EFBIG instead.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &previous);
    rlimit small = saved;
    // The first two lines take 7 + 13 = 20 bytes, so 16 cuts the new content inside the second.
    // Only the soft limit drops; the hard one stays, so the process may raise it again without
    // privileges.
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Kept in a variable and checked after the limit and the signal are back, since both hold for
    // the whole process, the test's own output included.
    const bool written = settings::write("0", "0", "/a/path/longer/than/sixteen/bytes");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_FALSE(written);
    EXPECT_EQ(testing_support::readFile(root.settingsFile()), old);
    EXPECT_EQ(testing_support::listDir(root.path("/var/qelbar/config")),
              std::vector<std::string>{"rodere_varoer.conf"});
}

TEST(SettingsWrite, KeepsTheModeOfTheOldFile) {
    TempRoot root;
    root.write("/var/qelbar/config/rodere_varoer.conf", "mini=0\n", 0640);
    ASSERT_TRUE(settings::write("0", "0", "/"));
    struct stat st;
    ASSERT_EQ(::stat(root.settingsFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

}  // namespace

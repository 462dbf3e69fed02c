// The settings writer where the settings file is not a plain file in a
// writable folder: links, read-only folders, odd owners and modes, special
// files, and values that the three-line format cannot hold.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "etextinputfield.h"
#include "posix/childgroup.h"
#include "settings.h"
#include "temproot.h"
#include "toolkit/registry.h"

namespace {

using testing_support::readFile;
using testing_support::TempRoot;

const char* const kSaved = "mini=1\nbackground=0\npath=/media/music\n";

bool save(eString* why = nullptr) {
    return settings::write("1", "0", "/media/music", why);
}

std::string configDir(const TempRoot& root) {
    return root.path("/var/qelbar/config");
}

TEST(SettingsWriter, WritesThroughALinkToItsTarget) {
    // A null linkTo stands for the full path of real.conf, known only once the TempRoot exists.
    // Relative targets resolve from the folder the link lies in: three steps up from
    // var/qelbar/config is the root, which holds store.
    const struct {
        const char* name;
        const char* linkTo;  // relative to the config folder
    } cases[] = {
        {"absolute link", nullptr},
        {"relative link", "../../../store/real.conf"},
        {"link to a link", "second.conf"},
        {"dangling link", "../../../store/real.conf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempRoot root;
        const std::string real = root.mkdirs("store") + "/real.conf";
        // For the dangling link only the store folder exists, so the save has to create the target
        // itself; with no old file there is no mode to keep, hence the skipped mode check below.
        if (std::string(c.name) != "dangling link") root.write("store/real.conf", "mini=0\n", 0600);
        const std::string link = root.settingsFile();
        if (std::string(c.name) == "link to a link") {
            ASSERT_EQ(::symlink("../../../store/real.conf", (configDir(root) + "/second.conf").c_str()), 0);
        }
        ASSERT_EQ(::symlink(c.linkTo ? c.linkTo : real.c_str(), link.c_str()), 0);

        ASSERT_TRUE(save());
        struct stat st;
        ASSERT_EQ(::lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
        EXPECT_EQ(readFile(real), kSaved);
        ASSERT_EQ(::stat(real.c_str(), &st), 0);
        if (std::string(c.name) != "dangling link") {
            EXPECT_EQ(st.st_mode & 07777, 0600u);
        }
        // No temporary file is left in either folder.
        EXPECT_EQ(testing_support::listDir(root.path("store")), std::vector<std::string>{"real.conf"});
    }
}

TEST(SettingsWriter, LinkLoopIsAFailedSave) {
    TempRoot root;
    // The link names itself, so resolving it never reaches a file; the writer must give up and
    // hand back the system's text for ELOOP.
    ASSERT_EQ(::symlink("rodere_varoer.conf", root.settingsFile().c_str()), 0);
    eString why;
    EXPECT_FALSE(save(&why));
    EXPECT_EQ(why, std::strerror(ELOOP));
}

// Permission bits do not stop root, as whom the tests may run: the writer
// then runs in a child process as this user, who owns the box root's files.
const uid_t kUser = 65534;

// Call this after the settings file is written, as only an existing one changes hands. A run
// without root needs nothing: its files are already its own.
void giveToUser(const TempRoot& root) {
    if (::geteuid() != 0) return;
    ASSERT_EQ(::chmod(root.dir().c_str(), 0755), 0);
    for (const std::string rel : {"", "/var", "/var/qelbar", "/var/qelbar/config"})
        ASSERT_EQ(::chown(root.path(rel).c_str(), kUser, kUser), 0) << rel;
    if (testing_support::exists(root.settingsFile())) {
        ASSERT_EQ(::chown(root.settingsFile().c_str(), kUser, kUser), 0);
    }
}

// `fn`'s result in a child running as the user (as this process when not root).
bool asUser(const std::function<bool()>& fn) {
    // The child leaves by _exit so that no destructor of the copied process runs. What fn does to
    // files lasts, but changed variables and failed EXPECTs stay in the child; only its bool comes
    // back, as exit code 0 or 1.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Group first: once setuid has given up root, setgid would be refused. Code 2 reads as
        // false, like a child killed by a signal.
        if (::geteuid() == 0 && (::setgid(kUser) != 0 || ::setuid(kUser) != 0)) ::_exit(2);
        ::_exit(fn() ? 0 : 1);
    }
    const int status = sim::ChildGroup(pid).wait();
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(SettingsWriter, ReadOnlyFolderWithAWritableFileIsRewrittenInPlace) {
    TempRoot root;
    root.write("/var/qelbar/config/rodere_varoer.conf",
               "mini=0\nbackground=1\npath=/a/much/longer/old/path\n", 0640);
    giveToUser(root);
    struct stat before;
    ASSERT_EQ(::stat(root.settingsFile().c_str(), &before), 0);
    // Without write permission on the folder no file can be created in it or renamed there, which
    // leaves only writing into the existing file. The mode goes back to 0755 afterwards, as a
    // non-root owner could not remove the entries otherwise.
    ASSERT_EQ(::chmod(configDir(root).c_str(), 0555), 0);
    EXPECT_TRUE(asUser([] { return save(); }));
    ::chmod(configDir(root).c_str(), 0755);
    // The old content is 49 bytes and the new 38, so without the cut 11 bytes of the old path line
    // would trail behind.
    EXPECT_EQ(readFile(root.settingsFile()), kSaved) << "cut to the new length";
    struct stat after;
    ASSERT_EQ(::stat(root.settingsFile().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, rewritten";
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(testing_support::listDir(configDir(root)), std::vector<std::string>{"rodere_varoer.conf"});
}

TEST(SettingsWriter, ReadOnlyFolderAndFileIsAFailedSaveThatKeepsTheFile) {
    TempRoot root;
    const std::string old = "mini=0\nbackground=0\npath=/old\n";
    root.write("/var/qelbar/config/rodere_varoer.conf", old, 0444);
    giveToUser(root);
    ASSERT_EQ(::chmod(configDir(root).c_str(), 0555), 0);
    // The reason is compared inside the child, as a string filled there never reaches the parent;
    // true means the save failed for the expected cause.
    EXPECT_TRUE(asUser([] {
        eString why;
        return !save(&why) && why == std::strerror(EACCES);
    }));
    ::chmod(configDir(root).c_str(), 0755);
    EXPECT_EQ(readFile(root.settingsFile()), old);
}

TEST(SettingsWriter, KeepsOwnerAndGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
    TempRoot root;
    root.write("/var/qelbar/config/rodere_varoer.conf", "mini=0\n", 0604);
    // chown takes plain numbers, so neither id needs an account. A newly made replacement would
    // not have these ids by itself, so the writer has to carry them over.
    ASSERT_EQ(::chown(root.settingsFile().c_str(), 1234, 5678), 0);
    ASSERT_TRUE(save());
    struct stat st;
    ASSERT_EQ(::stat(root.settingsFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(readFile(root.settingsFile()), kSaved);
}

TEST(SettingsWriter, SomethingElseThanAFileAtTheSettingsPlaceIsAFailedSave) {
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"directory", "Is a directory"},
        {"fifo", "the settings file is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempRoot root;
        if (std::string(c.name) == "directory") {
            root.mkdirs("/var/qelbar/config/rodere_varoer.conf");
        } else {
            ASSERT_EQ(::mkfifo(root.settingsFile().c_str(), 0644), 0);
        }
        eString why;
        EXPECT_FALSE(save(&why));  // and does not wait for a FIFO's reader
        EXPECT_EQ(why, c.why);
        struct stat st;
        ASSERT_EQ(::lstat(root.settingsFile().c_str(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode)) << "left as it was";
        EXPECT_EQ(testing_support::listDir(configDir(root)), std::vector<std::string>{"rodere_varoer.conf"});
    }
}

TEST(SettingsWriter, ValuesTheFormatCannotHoldAreRefused) {
    const std::string old = "mini=0\nbackground=0\npath=/old\n";
    // A line break would end the path line early: the first value would add a second "mini=1"
    // line. The length 7 is needed because a std::string made from the bare literal would stop at
    // the NUL after "/mu".
    const std::string refused[] = {"/music\nmini=1", "/music\r", std::string("/mu\0sic", 7), "\n"};
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        TempRoot root;
        root.write("/var/qelbar/config/rodere_varoer.conf", old);
        eString why;
        EXPECT_FALSE(settings::write("0", "0", path, &why));
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(readFile(root.settingsFile()), old);
    }
    // Everything else, bytes above 0x7F and other controls included, reads back as written.
    const std::string kept[] = {"", " /a b/ ", "/m=x", "/caf\xc3\xa9\t\x01\x7f", "/x=1\\n"};
    for (const std::string& path : kept) {
        SCOPED_TRACE(path);
        TempRoot root;
        ASSERT_TRUE(settings::write("0", "1", path));
        eString readPath, mini;
        settings::readPathAndMini(readPath, mini);
        EXPECT_EQ(readPath, path);
        EXPECT_EQ(mini, "0");
        EXPECT_EQ(settings::readBackground(), "1");
    }
}

// The field is stricter than the file format: tab, 0x01 and 0x7F, which a saved path may hold, are
// dropped from typed text along with line breaks. Of the insert only u, s, i, c and the two bytes
// above 0x7F remain, and the cursor stands right after them.
TEST(PathField, TypingBringsNoControlCharacters) {
    eWidget parent;
    eTextInputField field(&parent);
    field.setText("/m");
    field.beginEditing();
    field.insertText("u\ns\ri\tc\x01\x7f\xc3\xa9");
    EXPECT_EQ(field.getText(), "/music\xc3\xa9");
    EXPECT_EQ(field.cursorPosition(), field.getText().size());
}

}  // namespace

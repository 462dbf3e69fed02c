// The settings file in places a box really puts it: a directory or a FIFO at
// its name, a link into persistent storage, a read-only or a full medium. The
// player still shows its window, a save that cannot be made is said so, and
// no setting is lost.
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "faultfixture.h"

namespace fault {
namespace {

using testing_support::readFile;

// From the player's first focus (">") to Setup, then OK.
constexpr const char* kOpenSetup = "right,right,right,ok";

class SettingsFault : public FaultTest {
protected:
    SettingsFault() { addTracks({"a.ogg"}); }

    bool showsMessageBox(Boxsim& box) {
        const auto d = box.dump();
        if (!d) return false;
        for (const Json& w : (*d)["windows"].items())
            if (w["class"].asString() == "eMessageBox") return true;
        return false;
    }

    // Opens Setup, saves; expects the failure to be shown, then goes back to the player.
    void saveFailsVisibly(Boxsim& box) {
        box.sendSteps(kOpenSetup);
        box.sendSteps("green");
        EXPECT_TRUE(showsMessageBox(box)) << "a save that failed was not reported";
        box.sendSteps("ok");
        EXPECT_FALSE(showsMessageBox(box));
    }

    std::string configDir() const { return root.path("/var/qelbar/config"); }
    std::vector<std::string> configEntries() const { return testing_support::listDir(configDir()); }
};

TEST_F(SettingsFault, DirectoryAtTheSettingsName) {
    ::unlink(root.settingsFile().c_str());
    ASSERT_EQ(::mkdir(root.settingsFile().c_str(), 0755), 0);
    Boxsim box(root, withDecoder("exit"));
    started(box);
    saveFailsVisibly(box);
    struct stat st;
    ASSERT_EQ(::stat(root.settingsFile().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(configEntries(), std::vector<std::string>{"rodere_varoer.conf"}) << "a temporary file was left";
    expectSettled(box);
    expectClosesCleanly(box);
}

// A FIFO nobody writes to: reading the settings must not wait for a writer.
TEST_F(SettingsFault, FifoAtTheSettingsName) {
    ::unlink(root.settingsFile().c_str());
    ASSERT_EQ(::mkfifo(root.settingsFile().c_str(), 0644), 0);
    Boxsim box(root, withDecoder("exit"));
    started(box);
    expectSettled(box);
    expectClosesCleanly(box);
    struct stat st;
    ASSERT_EQ(::lstat(root.settingsFile().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The settings file links into persistent storage: a save writes the target.
TEST_F(SettingsFault, LinkIntoPersistentStorage) {
    const std::string target = root.write("/persist/rodere_varoer.conf", settingsBefore);
    ::unlink(root.settingsFile().c_str());
    ASSERT_EQ(::symlink(target.c_str(), root.settingsFile().c_str()), 0);
    Boxsim box(root, withDecoder("exit"));
    started(box);
    box.sendSteps(kOpenSetup);
    box.sendSteps("down,ok,green");  // small window on, save
    ASSERT_TRUE(box.dump());
    char link[4096] = {};
    ASSERT_GT(::readlink(root.settingsFile().c_str(), link, sizeof link - 1), 0) << "the link was replaced";
    EXPECT_EQ(std::string(link), target);
    EXPECT_EQ(readFile(target), "mini=1\nbackground=0\npath=" + music + "\n");
    expectClosesCleanly(box);
}

// A FIFO where the decoder command belongs: testing whether it is there must
// not wait for a writer. Whether it then counts as found (the player shows)
// or as missing (the "not found" box shows), the GUI answers and ends well.
TEST_F(SettingsFault, FifoAtTheDecoderPlace) {
    ::unlink(root.path("/bin/vorbis").c_str());
    ASSERT_EQ(::mkfifo(root.path("/bin/vorbis").c_str(), 0755), 0);
    Boxsim box(root, withDecoder("exit"));
    started(box);
    if (showsMessageBox(box)) {
        box.sendSteps("ok");  // the player never starts
        ASSERT_TRUE(box.waitOrKill());
        EXPECT_EQ(box.child().exitStatus(), 0) << box.err();
        return;
    }
    box.sendSteps("green");
    EXPECT_TRUE(eventually([&] { return box.events("exit").size() == 1; }))
        << "the failed start was not reported";
    expectSettled(box);
    expectClosesCleanly(box);
}

// A medium full to the last byte, made with a file-size limit on boxsim: the
// old settings stay whole and the failure is shown.
TEST_F(SettingsFault, FullMedium) {
    BoxsimOptions options = withDecoder("exit");
    options.trace = false;       // the trace would hit the limit too
    options.fileSizeLimit = 16;  // less than the three lines
    Boxsim box(root, options);
    started(box);
    saveFailsVisibly(box);
    expectSettingsKept();
    EXPECT_EQ(configEntries(), std::vector<std::string>{"rodere_varoer.conf"}) << "a temporary file was left";
    expectClosesCleanly(box);
}

// The configuration folder on a read-only medium: a tmpfs remounted read-only,
// in a mount namespace of this test's own, so nothing outside it sees it.
class ReadOnlyMount {
public:
    explicit ReadOnlyMount(std::string dir) : dir_(std::move(dir)) {}
    ~ReadOnlyMount() {
        if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    }
    // False (with the reason) when this system does not allow it.
    bool mountWith(const std::string& name, const std::string& content, std::string& why) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            why = std::string("no mount namespace: ") + std::strerror(errno);
            return false;
        }
        if (::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=64k") != 0) {
            why = std::string("no tmpfs: ") + std::strerror(errno);
            return false;
        }
        mounted_ = true;
        std::ofstream(dir_ + "/" + name, std::ios::binary) << content;
        if (::mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            why = std::string("no read-only remount: ") + std::strerror(errno);
            return false;
        }
        return true;
    }

private:
    std::string dir_;
    bool mounted_ = false;
};

TEST_F(SettingsFault, ReadOnlyMedium) {
    ReadOnlyMount ro(configDir());
    std::string why;
    if (!ro.mountWith("rodere_varoer.conf", settingsBefore, why)) GTEST_SKIP() << why;
    Boxsim box(root, withDecoder("exit"));
    started(box);
    saveFailsVisibly(box);
    expectSettingsKept();
    expectClosesCleanly(box);
}

}  // namespace
}  // namespace fault

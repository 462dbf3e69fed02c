// The music folder and the dump file's folder changing under the player: the
// folder removed or replaced by a file while a queue plays, a file removed
// between the scan and the press, the dump folder unusable. Nothing crashes,
// nothing starts for a file that is not there, the GUI answers.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "faultfixture.h"
#include "posix/uniquefd.h"

namespace fault {
namespace {

class FolderFault : public FaultTest {
protected:
    FolderFault() { addTracks({"a.ogg", "b.ogg", "c.ogg"}); }

    std::vector<std::string> listEntries(Boxsim& box) {
        const auto d = box.dump();
        if (!d) return {};
        const auto lists = children(*d, "eListBox");
        return lists.empty() ? std::vector<std::string>{} : lists[0]["entries"].strings();
    }
};

TEST_F(FolderFault, MusicFolderGoesWhileTheQueuePlays) {
    for (const bool replacedByFile : {false, true}) {
        SCOPED_TRACE(replacedByFile ? "replaced by a file" : "removed");
        ::unlink(logFile.c_str());
        if (replacedByFile) {
            ::unlink(music.c_str());
            root.mkdirs("music");
            addTracks({"a.ogg", "b.ogg", "c.ogg"});
        }
        Boxsim box(root, withDecoder("sleep:200"));
        started(box);
        box.sendSteps("yellow");  // the whole folder as a queue
        ASSERT_TRUE(eventually([&] { return decoderLog().starts.size() == 1; }));
        for (const char* name : {"a.ogg", "b.ogg", "c.ogg"}) ::unlink((music + "/" + name).c_str());
        ASSERT_EQ(::rmdir(music.c_str()), 0);
        if (replacedByFile) root.write("music", "not a folder");

        // The first track ends, the player pauses and tries the next: gone.
        ASSERT_TRUE(eventually([&] { return box.events("exit").size() == 1; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_TRUE(box.dump());
        box.sendSteps("green,blue,red");
        EXPECT_TRUE(box.dump());
        EXPECT_EQ(decoderLog().starts.size(), 1u) << "a decoder started for a file that is gone";
        box.sendSteps("yellow");  // scans again: nothing there
        EXPECT_EQ(listEntries(box), std::vector<std::string>{});
        expectSettled(box);
        expectClosesCleanly(box);
        expectSettingsKept();
        ::unlink(music.c_str());
        root.mkdirs("music");
    }
}

TEST_F(FolderFault, FileRemovedBetweenScanAndPlay) {
    Boxsim box(root, withDecoder("hold"));
    started(box);
    const auto d = box.dump();
    ASSERT_TRUE(d);
    const Json list = children(*d, "eListBox").at(0);
    const std::vector<std::string> names = list["entries"].strings();
    ASSERT_EQ(names.size(), 3u);
    const std::string current = names.at(static_cast<std::size_t>(list["cursor"].asInt()));
    ASSERT_EQ(::unlink((music + "/" + current).c_str()), 0);

    box.sendSteps("green");
    EXPECT_TRUE(box.dump());
    EXPECT_TRUE(decoderLog().starts.empty()) << "a decoder started for a removed file";
    box.sendSteps("blue");  // the next one is still there
    ASSERT_TRUE(eventually([&] { return decoderLog().starts.size() == 1; }));
    const std::vector<std::string> argv = decoderLog().starts[0].argv;
    ASSERT_EQ(argv.size(), 3u);
    EXPECT_NE(argv[2], music + "/" + current);
    box.sendSteps("exit");
    expectSettled(box);
    expectClosesCleanly(box);
}

// The dump file cannot be written (its folder is a file): the track plays, the
// text labels stay empty rather than showing another track's comments.
TEST_F(FolderFault, DumpFolderUnusable) {
    const std::string tmp = root.path("/tmp");
    ASSERT_EQ(::rmdir(tmp.c_str()), 0);
    root.write("/tmp", "a file where the folder was");
    Boxsim box(root, withDecoder("hold"));
    started(box);
    box.sendSteps("green");
    ASSERT_TRUE(eventually([&] { return decoderLog().starts.size() == 1; }));
    const auto d = box.dump();
    ASSERT_TRUE(d);
    std::vector<std::string> labels;
    for (const Json& l : children(*d, "eLabel")) labels.push_back(l["text"].asString());
    EXPECT_EQ(labels, (std::vector<std::string>{"Title: ", "Artist: ", "Album: ", "Samplerate: 44100 Hz",
                                                "Channel: 2", "Time:   0:0"}));
    box.sendSteps("exit");
    expectSettled(box);
    expectClosesCleanly(box);
}

// Entries named like music that are no regular files: a FIFO nobody writes,
// a link to an endless device, a socket. Playing one must not freeze the GUI
// or hand the decoder something it cannot play.
TEST_F(FolderFault, EntriesThatAreNoRegularFiles) {
    for (const char* name : {"a.ogg", "b.ogg", "c.ogg"}) ::unlink((music + "/" + name).c_str());
    ASSERT_EQ(::mkfifo((music + "/fifo.ogg").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", (music + "/zero.ogg").c_str()), 0);
    bool bound = false;
    {  // only its name stays in the folder
        const sim::UniqueFd sock(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        ASSERT_TRUE(sock);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string sockPath = music + "/socket.ogg";
        bound = sockPath.size() < sizeof addr.sun_path &&
                (std::strcpy(addr.sun_path, sockPath.c_str()),
                 ::bind(sock.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0);
    }
    Boxsim box(root, withDecoder("hold"));
    started(box);
    const std::size_t entries = bound ? 3 : 2;
    for (std::size_t i = 0; i < entries; ++i) {
        box.sendSteps(i == 0 ? "green" : "blue");
        ASSERT_TRUE(box.dump()) << "the GUI froze on entry " << i;
    }
    EXPECT_TRUE(decoderLog().starts.empty()) << "a decoder was started for something that is no file";
    expectSettled(box);
    expectClosesCleanly(box);
}

}  // namespace
}  // namespace fault

// Every command in the README's code blocks that runs the player is run here
// as scripts/run would run it (this build's boxsim, on a box root of the
// test's own) and does what the README's words say of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "process/splitcommandline.h"
#include "pty_run.h"
#include "screen_png.h"
#include "x_session.h"

namespace screen_tests {
namespace {

using testing_support::BoxsimResult;
using testing_support::Json;

constexpr double kLimit = 20;

// A line of a code block without its comment (a '#' after a blank, outside quotes).
std::string withoutComment(const std::string& line) {
    char quote = 0;
    size_t end = line.size();
    for (size_t i = 0; i < line.size() && end == line.size(); ++i) {
        const char c = line[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '#' && (i == 0 || line[i - 1] == ' ')) {
            end = i;
        }
    }
    return line.substr(0, line.find_last_not_of(' ', end - 1) + 1);
}

// The commands of the README's code blocks that start the player (a synopsis,
// with its [--option] brackets, is none).
std::vector<std::string> readmePlayerCommands() {
    const std::string text = testing_support::readFile(SOURCE_DIR "/README.md");
    EXPECT_FALSE(text.empty());
    std::vector<std::string> commands;
    std::istringstream lines(text);
    bool inBlock = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("```", 0) == 0) {
            inBlock = !inBlock;
            continue;
        }
        const std::string command = withoutComment(line);
        const bool player = command.find("scripts/run") != std::string::npos ||
                            command.find("build/boxsim") != std::string::npos;
        if (inBlock && player && command.find(" [--") == std::string::npos) commands.push_back(command);
    }
    return commands;
}

// What scripts/run hands boxsim for its options (its own case statement).
std::vector<std::string> scriptsRunOptions(const std::vector<std::string>& args, const BoxRoot& box) {
    if (args.empty()) return {"--frontend", "tty"};
    if (args == std::vector<std::string>{"--sdl"}) return {"--frontend", "sdl"};
    if (args == std::vector<std::string>{"-i"}) return {"--frontend", "headless"};
    if (args.size() == 2 && args[0] == "--keys") {
        // A snapshot into build/ lands in the box root's own build/.
        std::string steps = args[1];
        const std::string from = "snapshot:build/", to = "snapshot:" + box.root.mkdirs("build") + "/";
        for (size_t at = 0; (at = steps.find(from, at)) != std::string::npos; at += to.size())
            steps.replace(at, from.size(), to);
        return {"--frontend", "headless", "--keys", steps};
    }
    ADD_FAILURE() << "scripts/run takes no such options";
    return {};
}

// The run's end as a result: status and what it printed (dumps on headless runs).
BoxsimResult ttyRun(const BoxRoot& box) {
    PtyRun tty(testing_support::boxsimArgv(box.root, {"--frontend", "tty"}), 80, 24, box.root.path("/tty"));
    BoxsimResult r;
    EXPECT_TRUE(tty.waitFor("third.ogg", kLimit)) << tty.output();
    tty.type("q");  // the exit key: nothing plays, so the player closes
    r.ended = tty.waitExit(kLimit);
    r.status = tty.exitStatus();
    r.out = tty.output();
    return r;
}

BoxsimResult windowRun(const BoxRoot& box) {
    Xvfb x(box.root.path("/xvfb"));
    EXPECT_FALSE(x.name().empty()) << "Xvfb did not start";
    testing_support::BoxsimOptions options;
    options.args = {"--frontend", "sdl", "--keys", "dump,exit"};  // the exit key, as Escape sends it
    options.env = {"DISPLAY=" + x.name()};
    testing_support::Boxsim boxsim(box.root, options);
    boxsim.waitOrKill(kLimit);
    return boxsim.result();
}

BoxsimResult scriptRun(const std::vector<std::string>& args, const std::string& input, const BoxRoot& box) {
    if (args == std::vector<std::string>{"-h"}) {
        testing_support::ChildRun help({"/bin/bash", SOURCE_DIR "/scripts/run", "-h"},
                                       box.root.path("/help"));
        BoxsimResult r;
        r.ended = help.waitOrKill(kLimit);
        r.status = help.exitStatus();
        r.out = help.out();
        return r;
    }
    const std::vector<std::string> options = scriptsRunOptions(args, box);
    if (options == std::vector<std::string>{"--frontend", "tty"}) return ttyRun(box);
    if (options == std::vector<std::string>{"--frontend", "sdl"}) return windowRun(box);
    return testing_support::runBoxsim(box.root, options, input);
}

// `build/boxsim --root build/root OPTIONS... build/rodere_varo.so` on the test's root and build.
BoxsimResult boxsimRun(std::vector<std::string> args, const std::string& input, const BoxRoot& box) {
    EXPECT_GE(args.size(), 3u);
    EXPECT_EQ(args[0], "--root");
    EXPECT_EQ(args[1], "build/root");
    EXPECT_EQ(args.back(), "build/rodere_varo.so");
    args = std::vector<std::string>(args.begin() + 2, args.end() - 1);
    return testing_support::runBoxsim(box.root, args, input);
}

// Runs one README command line: `[printf 'STEPS' |] scripts/run ...` or `build/boxsim ...`.
BoxsimResult runReadmeCommand(const std::string& line, const BoxRoot& box) {
    std::string input, command = line;
    const size_t pipe = line.find(" | ");
    if (pipe != std::string::npos) {
        const std::vector<std::string> printf = sim::splitCommandLine(line.substr(0, pipe));
        EXPECT_EQ(printf.size(), 2u);
        EXPECT_EQ(printf[0], "printf");
        for (size_t i = 0; i < printf.back().size(); ++i) {
            const bool newline = printf.back().compare(i, 2, "\\n") == 0;
            input += newline ? '\n' : printf.back()[i];
            i += newline;
        }
        command = line.substr(pipe + 3);
    }
    std::vector<std::string> words = sim::splitCommandLine(command);
    const std::string program = words.empty() ? "" : words[0];
    words.erase(words.begin());
    if (program == "scripts/run") return scriptRun(words, input, box);
    if (program == "build/boxsim") return boxsimRun(words, input, box);
    ADD_FAILURE() << "no way known here to run " << program;
    return {};
}

std::vector<std::string> windowTitles(const Json& dump) {
    std::vector<std::string> titles;
    for (size_t w = 0; w < dump["windows"].size(); ++w)
        titles.push_back(dump["windows"][w]["title"].asString());
    return titles;
}

const std::vector<std::string> kPlayerOnly = {" Tonfara"};

// The list's entry `index` plays: the cursor stands on it, the decoder was
// started on its file, and the labels name its title.
void playsEntry(const BoxsimResult& r, const BoxRoot& box, int index) {
    ASSERT_EQ(r.dumps.size(), 1u) << r.out << r.err;
    const Json& player = r.dumps[0]["windows"][0];
    const Json& list = player["children"][findChild(r.dumps[0], 0, "eListBox")];
    EXPECT_EQ(list["cursor"].asInt(), index);
    const std::string entry = list["entries"][index].asString();
    const std::vector<Json> spawns = r.events("spawn");
    ASSERT_EQ(spawns.size(), 1u) << r.eventNames();
    EXPECT_EQ(spawns[0]["argv"].strings().back(), box.music + "/" + entry);
    const std::string title = "Title: " + entry.substr(0, entry.rfind('.'));
    EXPECT_EQ(player["children"][findChild(r.dumps[0], 0, "eLabel")]["text"].asString(), title);
}

struct Example {
    const char* command;
    std::function<void(const BoxsimResult&, const BoxRoot&)> check;
};

const Example kExamples[] = {
    {"scripts/run",  // the player in this terminal
     [](const BoxsimResult& r, const BoxRoot&) {
         EXPECT_NE(r.out.find("Tonfara"), std::string::npos) << r.out;
         EXPECT_NE(r.out.find("first.ogg"), std::string::npos) << r.out;
     }},
    {"scripts/run --sdl",  // the player in a window
     [](const BoxsimResult& r, const BoxRoot&) {
         ASSERT_EQ(r.dumps.size(), 1u) << r.err;
         EXPECT_EQ(windowTitles(r.dumps[0]), kPlayerOnly);
     }},
    {"scripts/run -h",
     [](const BoxsimResult& r, const BoxRoot&) {
         EXPECT_EQ(r.out.rfind("usage: scripts/run", 0), 0u) << r.out;
         for (const char* option : {"--sdl", "--keys STEPS", "-i", "--reset"})
             EXPECT_NE(r.out.find(option), std::string::npos) << option;
     }},
    {"scripts/run --keys \"left,left,down,green,sleep:1500,dump,exit,wait:exit,exit\"",  // the second track
     [](const BoxsimResult& r, const BoxRoot& box) { playsEntry(r, box, 1); }},
    {"scripts/run --keys \"right,right,right,ok,dump,snapshot:build/setup.png,exit,exit\"",  // setup
     [](const BoxsimResult& r, const BoxRoot& box) {
         ASSERT_EQ(r.dumps.size(), 1u) << r.err;
         EXPECT_EQ(windowTitles(r.dumps[0]), (std::vector<std::string>{" Tonfara", " Setup"}));
         const Png png(box.root.path("/build/setup.png"));
         ASSERT_TRUE(png.loaded());
         EXPECT_EQ(png.width(), 720);
         EXPECT_EQ(png.height(), 576);
     }},
    {"printf 'green\\nsleep:1000\\ndump\\nexit\\nwait:exit\\nexit\\n' | scripts/run -i",  // the first track
     [](const BoxsimResult& r, const BoxRoot& box) { playsEntry(r, box, 0); }},
    {"build/boxsim --root build/root --keys \"dump,exit\" build/rodere_varo.so",  // the screen, closed
     [](const BoxsimResult& r, const BoxRoot&) {
         ASSERT_EQ(r.dumps.size(), 1u) << r.err;
         EXPECT_EQ(windowTitles(r.dumps[0]), kPlayerOnly);
         EXPECT_TRUE(r.events("spawn").empty()) << "nothing plays";
     }},
};

const Example* exampleFor(const std::string& command) {
    for (const Example& e : kExamples)
        if (command == e.command) return &e;
    return nullptr;
}

TEST(ReadmeCommands, EachCommandThatRunsThePlayerHasItsCheckAndEachCheckItsCommand) {
    const std::vector<std::string> commands = readmePlayerCommands();
    for (const std::string& c : commands)
        EXPECT_TRUE(exampleFor(c)) << "README shows `" << c
                                   << "`, which no check here runs: add it to kExamples";
    for (const Example& e : kExamples)
        EXPECT_NE(std::find(commands.begin(), commands.end(), e.command), commands.end())
            << "`" << e.command << "` is no longer in README's code blocks";
}

TEST(ReadmeCommands, EachDoesWhatItsWordsSay) {
    for (const std::string& command : readmePlayerCommands()) {
        const Example* example = exampleFor(command);
        if (!example) continue;  // the test above fails
        SCOPED_TRACE(command);
        BoxRoot box({"first.ogg", "second.ogg", "third.ogg"}, "0", "0", 5.0);
        const BoxsimResult r = runReadmeCommand(command, box);
        ASSERT_TRUE(r.ended) << "it did not end within " << kLimit << " s";
        EXPECT_EQ(r.status, 0) << r.err;
        example->check(r, box);
    }
}

}  // namespace
}  // namespace screen_tests

// The desktop game's command line and start-up, run as the built program:
// a bad option is one stderr line and exit 2 before any work; a second copy
// on one profile plays without saving and says so.

#include "engine/platform/Platform.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// NOCTURNA_BINARY_DIR comes in as a build-time define, so these tests run the game from that build
// tree and it must be built first.
const std::string kGame = std::string(NOCTURNA_BINARY_DIR) + "/app/nocturna";

// The code stays -1 unless the run exited normally, so an abnormal end can match neither the 0 nor
// the 2 the tests expect.
struct GameRun {
    int code = -1;
    std::string out, err;
};

// A file that cannot be opened reads as an empty string, so missing output looks the same as no
// output.
std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs the game with its data folder at `data`; output goes beside it.
// `screen` is the display part of the environment (offscreen by default).
GameRun game(const std::string& args, const std::string& data,
             const std::string& screen = "SDL_VIDEODRIVER=offscreen") {
    const std::string out = data + ".out", err = data + ".err";
    const std::string cmd = "NOCTURNA_DATA_DIR='" + data + "' SDL_AUDIODRIVER=dummy " + screen + " '" +
                            kGame + "' " + args + " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(cmd.c_str());
    GameRun r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    fs::remove(out);
    fs::remove(err);
    return r;
}

} // namespace

TEST(DesktopCommandLine, BadOptionsAreOneLineAndExitTwoBeforeAnyWork) {
    TempFolder data, scripts;
    ASSERT_FALSE(data.path().empty());
    // The unnamed stream closes at the end of its statement, so the steps are on disk before the
    // path is returned. The files go to a folder of their own because `data` must stay empty.
    auto script = [&scripts](const std::string& name, const std::string& steps) {
        const std::string file = scripts.path() + "/" + name;
        std::ofstream(file) << steps;
        return file;
    };
    struct Case {
        std::string args;
        const char* message;
    };
    // Some numbers are chosen to look valid if cut to 32 bits: 4294967396 is 2^32 + 100,
    // 4294967496 is 2^32 + 200 and 4294967297 is 2^32 + 1. They would turn into 100, 200 and 1, so
    // the parser has to refuse them before narrowing.
    const Case cases[] = {
        {"--frames 99999999999999999999999", "--frames wants a whole number"},
        {"--frames 1000000001", "--frames wants a whole number"},
        {"--frames +5", "--frames wants a whole number"},
        {"--frames ' 5'", "--frames wants a whole number"},
        {"--frames -1", "--frames wants a whole number"},
        {"--frames 0", "--frames wants a whole number"},
        {"--frames", "--frames needs a value"},
        {"--size 4294967396x200", "--size wants WxH"},
        {"--size 200x4294967496", "--size wants WxH"},
        {"--size 99x200", "--size wants WxH"},
        {"--size +200x200", "--size wants WxH"},
        {"--size 200x", "--size wants WxH"},
        {"--size 200x200x", "--size wants WxH"},
        {"--level 0", "--level wants"},
        {"--level +5", "--level wants"},
        {"--level 4294967297", "--level wants"},
        {"--screenshot /nonexistent/shot.png", "/nonexistent"},
        {"--screenshot '" + data.path() + "'", "is a folder"},
        {"--popup nothing", "--popup does not know"},
        {"--fly", "unknown option"},
        {"--script /nonexistent/steps.txt", "/nonexistent/steps.txt cannot be read"},
        {"--script " + script("empty.txt", "# nothing\n\n"), "holds no step"},
        {"--script " + script("fly.txt", "map\nfly away\n"), "line 2: unknown step 'fly'"},
        {"--script " + script("path.txt", "press 7731/x\n"), "line 1: 'press' wants a tag path"},
        {"--script " + script("see.txt", "see 7715\n"), "line 1: 'see' wants the text"},
        {"--script " + script("call.txt", "call launchRockets\n"), "line 1: 'call' knows"},
        {"--script " + script("quit.txt", "quit now\n"), "line 1: 'quit' takes nothing"},
        {"--script", "--script needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const GameRun r = game("--headless --frames 1 " + c.args, data.path());
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        // Searching backwards from position 0 can only match at the start, so this is a test for
        // the prefix.
        EXPECT_EQ(r.err.rfind("nocturna: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The first newline must be the last character. With empty output both sides would be npos
        // and agree, but the prefix check above has already failed then.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        EXPECT_TRUE(fs::is_empty(data.path())) << "nothing may start before the options are checked";
    }
}

TEST(DesktopCommandLine, ASecondCopyOnOneProfilePlaysWithoutSavingAndSaysSo) {
    TempFolder data;
    // This process stands in for the copy that already runs.
    std::string why;
    // The lock is held in this process while the game runs as a child, so the two really compete
    // for the profile.
    ASSERT_EQ(engine::ProfileLock::acquire(data.path(), why), engine::ProfileLock::Result::Held) << why;
    const GameRun second = game("--headless --frames 30", data.path());
    // Released before the checks and before the second run, which needs the profile free.
    engine::ProfileLock::release();
    EXPECT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(second.err,
              "nocturna: progress will not be saved: another copy of the game is using this profile (" + data.path() +
                  ")\n");
    EXPECT_FALSE(fs::exists(data.path() + "/settings.json")) << "the second copy saved";

    // Alone on the profile, the same run saves.
    const GameRun alone = game("--headless --frames 30", data.path());
    EXPECT_EQ(alone.code, 0) << alone.err;
    EXPECT_EQ(alone.err, "");
    EXPECT_TRUE(fs::exists(data.path() + "/settings.json"));
}

TEST(DesktopCommandLine, ATempFolderThatCannotBeWrittenIsToldAtStart) {
    TempFolder data;
    // A plain file where the folder should be blocks the game even when the tests run as root,
    // whom permission bits would not stop.
    const std::string file = data.path() + "/not-a-folder";
    std::ofstream(file) << "x";
    const GameRun r = game("--headless --frames 5", file);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.rfind("nocturna: progress will not be saved: the data folder " + file, 0), 0u) << r.err;
}

// A script runs on the game's own frames: it waits for the map, and its
// last step ends the game long before the frame limit.
TEST(DesktopCommandLine, AScriptWaitsForTheMapAndEndsTheGame) {
    TempFolder data, scripts;
    const std::string file = scripts.path() + "/steps.txt";
    std::ofstream(file) << "# the map, then out\nmap\nquit\n";
    const GameRun r = game("--headless --frames 100000 --script '" + file + "'", data.path());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("nocturna-script: line 2 done: map"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nocturna-script: line 3 done: quit"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(data.path() + "/settings.json")) << "the end of the game commits the save";
}

// With no display at all the game does not play unseen: one line says so
// and how to play without one; a screenshot still draws offscreen.
TEST(DesktopCommandLine, NoDisplayIsOneLineAndExitOneButAScreenshotStillDraws) {
    TempFolder data;
    ASSERT_FALSE(data.path().empty());
    const std::string none = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";
    const GameRun r = game("--frames 30", data.path() + "/p", none);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("xvfb-run -a scripts/play"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;

    const std::string shot = data.path() + "/shot.png";
    const GameRun s = game("--frames 20 --size 200x300 --screenshot '" + shot + "'", data.path() + "/q", none);
    EXPECT_EQ(s.code, 0) << s.err;
    EXPECT_TRUE(fs::exists(shot));
    EXPECT_EQ(s.err.find("no display"), std::string::npos) << s.err;
}

// The keys a player presses, through the script's key steps (the window's
// path into the game): F12's picture lands in the data folder's
// screenshots/, named by date and time, and says so on screen.
TEST(DesktopCommandLine, TheScreenshotKeySavesAPictureInTheDataFolder) {
    TempFolder data, scripts;
    const std::string file = scripts.path() + "/steps.txt";
    std::ofstream(file) << "map\nkey screenshot\nwait 7790/1\nquit\n";
    const GameRun r = game("--frames 100000 --size 300x500 --script '" + file + "'", data.path());
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<fs::path> shots;
    for (const auto& e : fs::directory_iterator(data.path() + "/screenshots")) shots.push_back(e.path());
    ASSERT_EQ(shots.size(), 1u);
    const std::string name = shots[0].filename().string();
    EXPECT_EQ(name.rfind("nocturna-20", 0), 0u) << name;
    EXPECT_EQ(name.size(), std::string("nocturna-2027-01-05-04-07-09.png").size()) << name;
    EXPECT_GT(fs::file_size(shots[0]), 1000u);
}

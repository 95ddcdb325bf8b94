// A replay from end to end, with the real programs: a scripted win of
// level 5 in the game is kept in its data folder; the game plays it back
// and so does nocturna-sim, and both end on the recorded score and on the
// same board. Watching costs the player nothing and keeps no replay of its
// own; a damaged or retuned replay is told as such.

#include "game/board/Replay.h"
#include "engine/platform/Version.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct ProgramRun {
    int code = -1;
    std::string out, err;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

ProgramRun run(const std::string& command, const TempFolder& where) {
    const std::string out = where.file("run.out"), err = where.file("run.err");
    const int status = std::system((command + " >'" + out + "' 2>'" + err + "'").c_str());
    ProgramRun r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

ProgramRun game(const std::string& args, const std::string& data, const TempFolder& where) {
    return run("NOCTURNA_DATA_DIR='" + data + "' '" NOCTURNA_GAME_BIN "' --headless --frames 200000 " + args, where);
}

ProgramRun sim(const std::string& args, const TempFolder& where) { return run("'" NOCTURNA_SIM_BIN "' " + args, where); }

Json::Value json(const std::string& text) {
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    Json::Value v;
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &v, &errors)) << errors << "\n" << text;
    return v;
}

std::vector<std::string> replaysIn(const std::string& data) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(data + "/replays", ec)) out.push_back(e.path().string());
    return out;
}

TEST(ReplayRoundTrip, AScriptedWinOfLevelFivePlaysBackToTheSameEndInTheGameAndTheSimulator) {
    TempFolder dir("nocturna-replay-e2e");
    const std::string recorded = dir.file("recorded"), watched = dir.file("watched");
    std::ofstream(dir.file("win.txt")) << "play\nquit\n";
    const ProgramRun played = game("--level 5 --seed 1 --script '" + dir.file("win.txt") + "'", recorded, dir);
    ASSERT_EQ(played.code, 0) << played.err;
    const auto kept = replaysIn(recorded);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(fs::path(kept[0]).filename(), "000001-level-5-won-best.replay");
    Replay replay;
    std::string error;
    ASSERT_TRUE(Replay::parse(slurp(kept[0]), replay, error)) << error;
    EXPECT_EQ(replay.version, engine::kVersion);
    EXPECT_EQ(replay.level, 5);
    EXPECT_EQ(replay.outcome, Replay::Outcome::Won);
    EXPECT_GT(replay.score, 0);
    EXPECT_GE(replay.entries.size(), 5u);

    // In the game, on a fresh profile.
    const ProgramRun inGame = game("--replay '" + kept[0] + "'", watched, dir);
    ASSERT_EQ(inGame.code, 0) << inGame.err;
    const Json::Value g = json(inGame.out);
    EXPECT_EQ(g["score"].asInt(), replay.score);
    EXPECT_EQ(g["played"].asUInt(), replay.entries.size());
    // Watching keeps no replay and costs no life.
    EXPECT_TRUE(replaysIn(watched).empty());

    // In the simulator.
    const ProgramRun headless = sim("play --replay '" + kept[0] + "'", dir);
    ASSERT_EQ(headless.code, 0) << headless.err;
    EXPECT_EQ(headless.err, "");
    const Json::Value s = json(headless.out);
    EXPECT_TRUE(s["won"].asBool());
    EXPECT_EQ(s["score"].asInt(), replay.score);
    EXPECT_TRUE(s["replay"]["matches"].asBool());
    EXPECT_TRUE(s["replay"]["recordMatches"].asBool());
    EXPECT_GT(s["events"].size(), 0u);
    EXPECT_EQ(s["board"]["rows"], g["board"]["rows"]);
    EXPECT_EQ(s["board"]["session"], g["board"]["session"]);

    // Retuned since: it still plays, on its own record, and says so.
    std::string text = slurp(kept[0]);
    text.replace(text.find("version " + std::string(engine::kVersion)), 8 + std::string(engine::kVersion).size(),
                 "version 0.1.0");
    text.replace(text.find("target: "), 8, "target: 1");
    std::ofstream(dir.file("retuned.replay"), std::ios::binary) << text;
    const ProgramRun retuned = sim("play --replay '" + dir.file("retuned.replay") + "'", dir);
    ASSERT_EQ(retuned.code, 0) << retuned.err;
    EXPECT_NE(retuned.err.find("made with version 0.1.0"), std::string::npos) << retuned.err;
    EXPECT_NE(retuned.err.find("level 5 has changed since"), std::string::npos) << retuned.err;
    EXPECT_FALSE(json(retuned.out)["replay"]["recordMatches"].asBool());

    // Damaged, or from another game: one clear line and exit 2, in both.
    std::ofstream(dir.file("half.replay"), std::ios::binary) << slurp(kept[0]).substr(0, 300);
    std::ofstream(dir.file("other.replay"), std::ios::binary) << "{\"moves\": [1, 2, 3]}\n";
    for (const auto& [file, says] : {std::pair<std::string, std::string>{"half.replay", "line "},
                                     {"other.replay", "is not a replay of this game"}}) {
        const ProgramRun a = game("--replay '" + dir.file(file) + "'", watched, dir);
        EXPECT_EQ(a.code, 2) << file;
        EXPECT_NE(a.err.find(says), std::string::npos) << a.err;
        const ProgramRun b = sim("play --replay '" + dir.file(file) + "'", dir);
        EXPECT_EQ(b.code, 2) << file;
        EXPECT_NE(b.err.find(says), std::string::npos) << b.err;
    }
}

} // namespace

namespace {

// A replay with every kind of entry (the pre-level boosters, the broom, the
// wizard spell, the free move, the wand, a bat tap the board refuses)
// plays to the same end in the game and in the simulator.
TEST(ReplayRoundTrip, BoostersAndTheFreeMovePlayAlikeInTheGameAndTheSimulator) {
    TempFolder dir("nocturna-replay-boosters");
    const std::string file = std::string(NOCTURNA_TEST_DATA) + "/replays/level-5-boosters.replay";
    const ProgramRun inGame = game("--replay '" + file + "'", dir.file("data"), dir);
    ASSERT_EQ(inGame.code, 0) << inGame.err;
    const ProgramRun headless = sim("play --replay '" + file + "'", dir);
    ASSERT_EQ(headless.code, 0) << headless.err;
    const Json::Value g = json(inGame.out), s = json(headless.out);
    EXPECT_EQ(g["played"].asInt(), 25);
    EXPECT_EQ(s["replay"]["played"].asInt(), 25);
    EXPECT_EQ(s["score"].asInt(), g["score"].asInt());
    EXPECT_TRUE(s["replay"]["matches"].asBool()) << headless.out;
    EXPECT_EQ(s["board"]["rows"], g["board"]["rows"]);
}

// The Watch button of the win popup plays the level just won again on the
// play screen; the replay keeps no replay of its own.
TEST(ReplayRoundTrip, TheWinPopUpsWatchButtonPlaysTheLevelAgain) {
    TempFolder dir("nocturna-replay-watch");
    const std::string data = dir.file("data");
    std::ofstream(dir.file("watch.txt")) << "play\n"
                                            "press 38889/98997/4787\n" // the win popup's Watch
                                            "wait 7012\n"              // the replay's speed on the play screen
                                            "quit\n";
    const ProgramRun r = game("--level 5 --seed 1 --script '" + dir.file("watch.txt") + "'", data, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("line 3 done: wait 7012"), std::string::npos) << r.err;
    EXPECT_EQ(replaysIn(data).size(), 1u);
}

} // namespace

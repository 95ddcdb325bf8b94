// nocturna-sim play: a whole level session from a list of steps, run on the
// built program.

#include "PlayTestKit.h"

using namespace playkit;

namespace {

// The step list of a game the bot played on `level` of `table`, with the
// replay command from its record.
struct Recorded {
    std::string steps;  // the file's text
    std::string replay; // the arguments of play, without --swaps
    Json::Value record; // autoplay's end state of the game
};

std::vector<Recorded> recordGames(const Folder& f, const std::string& table, const std::string& levels,
                                  const std::string& policy, int games) {
    const std::string dir = f.file("records");
    SimResult r = f.sim("autoplay --levels " + quoted(table) + " --level " + levels + " --games " + std::to_string(games) +
                  " --policy " + policy + " --jobs 2 --per-game --record " + quoted(dir));
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<Recorded> out;
    const Json::Value all = parseJson(r.out);
    for (const Json::Value& rec : all["records"]) {
        Recorded g;
        g.record = rec;
        g.steps = slurp(dir + "/level-" + std::to_string(rec["level"].asInt()) + "-" + rec["policy"].asString() +
                        "-game-" + std::to_string(rec["game"].asInt()) + ".txt");
        const auto at = g.steps.find("nocturna-sim play ");
        const auto end = g.steps.find(" --swaps", at);
        EXPECT_NE(at, std::string::npos) << g.steps;
        if (at != std::string::npos) g.replay = g.steps.substr(at + 18, end - at - 18);
        out.push_back(g);
    }
    return out;
}

} // namespace

TEST(PlayCommand, BadArgumentsAreOneLineOnStderrAndExitTwo) {
    Folder f;
    const std::string table = f.smallTable();
    const std::string ok = f.write("ok.txt", "3,4,right\n");
    struct Case {
        std::string args, input, message;
    } cases[] = {
        {"play --seed 1 --swaps -", "", "--level N is required"},
        {"play --level seven --seed 1 --swaps -", "", "bad level \"seven\""},
        {"play --level 1 --swaps -", "", "--seed S is required"},
        {"play --level 1 --seed -4 --swaps -", "", "bad seed"},
        {"play --level 1 --seed 1", "", "--swaps FILE"},
        {"play --level 1 --seed 1 --swaps /nonexistent/steps.txt", "", "cannot be read"},
        {"play --level 77 --seed 1 --swaps -", "", "there is no level 77"},
        {"play --level 1 --seed 1 --boosters all --swaps -", "", "bad --boosters \"all\""},
        {"play --level 1 --seed 1 --think 99 --swaps -", "", "bad --think \"99\""},
        {"play --level 1 --seed 1 --swaps - --colour red", "", "unexpected argument \"--colour\""},
        {"play --level 1 --seed 1 --swaps -", "# fine\n3,4,right\n9,4,left\n", "<stdin>:3: bad swap \"9,4,left\""},
        {"play --level 1 --seed 1 --swaps -", "3,4,sideways\n", "DIR must be right, left, down or up"},
        {"play --level 1 --seed 1 --swaps -", "jump 3,4\n", "unknown step \"jump 3,4\""},
        {"play --level 1 --seed 1 --swaps -", "broom\n", "broom needs a value"},
        {"play --level 1 --seed 1 --swaps -", "wizard 3,3\n", "wizard takes no value"},
        {"play --level 1 --seed 1 --swaps -", "wand 0,0;1,0;2,0\n", "exactly eight cells"},
        {"play --level 1 --seed 1 --swaps -", "bat 4\n", "bad --bat \"4\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args + " <<< " + c.input);
        SimResult r = f.sim(c.args + " --levels " + quoted(table), c.input);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_EQ(r.err.rfind("nocturna-sim: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    }
    EXPECT_EQ(f.sim("play --level 1 --seed 1 --swaps " + quoted(ok) + " --levels " + quoted(table)).code, 0);
}

TEST(PlayCommand, AnEmptyListLeavesTheLevelAsItStands) {
    Folder f;
    SimResult r = f.sim("play --level 4 --seed 7 --swaps - --levels " + quoted(f.smallTable()), "# no steps\n\n");
    ASSERT_EQ(r.code, 0) << r.err;
    Json::Value v = parseJson(r.out);
    EXPECT_FALSE(v["finished"].asBool());
    EXPECT_FALSE(v["won"].asBool());
    EXPECT_FALSE(v["lost"].asBool());
    EXPECT_EQ(v["level"].asInt(), 4);
    EXPECT_EQ(v["seed"].asUInt64(), 7u);
    EXPECT_EQ(v["score"].asInt(), 0);
    EXPECT_EQ(v["target"].asInt(), 100);
    EXPECT_EQ(v["stars"].asInt(), 0);
    EXPECT_EQ(v["moves"].asInt(), 30);
    EXPECT_EQ(v["movesUsed"].asInt(), 0);
    EXPECT_EQ(v["movesLeft"].asInt(), 30);
    EXPECT_EQ(v["steps"].asInt(), 0);
    EXPECT_FALSE(v.isMember("secondsUsed"));
}

// The core promise: a game is its level, its seed and its steps. Every
// game the bots play, on moves and time levels, comes out the same when
// its recorded steps are played again, through a file or standard input.
TEST(PlayCommand, ReplaysEveryRecordedGameExactly) {
    Folder f;
    // Moves and time levels, webs, potions, frogs, ice and bombs.
    const auto games = recordGames(f, kLevels, "1,6,12,14,26,108", "both", 2);
    ASSERT_EQ(games.size(), 24u);
    int n = 0;
    for (const Recorded& g : games) {
        SCOPED_TRACE(g.replay);
        const bool viaFile = n++ % 2 == 0;
        const std::string list = f.write("steps.txt", g.steps);
        SimResult r = viaFile ? f.sim("play " + g.replay + " --levels " + quoted(kLevels) + " --swaps " + quoted(list))
                        : f.sim("play " + g.replay + " --levels " + quoted(kLevels) + " --swaps -", g.steps);
        ASSERT_EQ(r.code, 0) << r.err;
        Json::Value v = parseJson(r.out);
        const Json::Value& rec = g.record;
        EXPECT_TRUE(v["finished"].asBool());
        EXPECT_EQ(v["won"].asBool(), rec["won"].asBool());
        EXPECT_EQ(v["lost"].asBool(), rec["lost"].asBool());
        EXPECT_EQ(v["score"].asInt(), rec["score"].asInt());
        EXPECT_EQ(v["stars"].asInt(), rec["stars"].asInt());
        if (rec["time"].asBool()) {
            EXPECT_EQ(v["secondsUsed"].asInt(), rec["secondsUsed"].asInt());
            EXPECT_EQ(v["secondsLeft"].asInt(), rec["left"].asInt());
        } else {
            EXPECT_EQ(v["movesUsed"].asInt(), rec["movesUsed"].asInt());
            EXPECT_EQ(v["movesLeft"].asInt(), rec["left"].asInt());
        }
        EXPECT_EQ(v["unplayed"].asInt(), 0);
    }
}

TEST(PlayCommand, TheSessionEndsOnAWinOrALossAndLeavesTheRestOfTheList) {
    Folder f;
    const std::string table = f.smallTable();
    // Level 1 is won by any two moves that count; level 2's one move can
    // never reach its target.
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        const auto games = recordGames(f, table, std::to_string(level), "random", 1);
        ASSERT_EQ(games.size(), 1u);
        const std::string more = games[0].steps + "4,4,right\n4,4,down\n";
        SimResult r = f.sim("play " + games[0].replay + " --levels " + quoted(table) + " --swaps -", more);
        ASSERT_EQ(r.code, 0) << r.err;
        Json::Value v = parseJson(r.out);
        EXPECT_TRUE(v["finished"].asBool());
        EXPECT_EQ(v["won"].asBool(), level == 1);
        EXPECT_EQ(v["lost"].asBool(), level == 2);
        EXPECT_EQ(v["unplayed"].asInt(), 2);
        EXPECT_EQ(v["movesUsed"].asInt(), level == 1 ? 2 : 1);
        EXPECT_EQ(v["movesLeft"].asInt(), 0);
        if (level == 1) {
            EXPECT_GE(v["stars"].asInt(), 1);
            EXPECT_GE(v["score"].asInt(), 1);
        } else {
            EXPECT_EQ(v["stars"].asInt(), 0);
        }
    }
}

TEST(PlayCommand, TheClockOfATimeLevelRunsWhileThePlayerThinks) {
    Folder f;
    const std::string table = f.smallTable();
    // Five seconds; each wait thinks 1.5 s without touching the board, so
    // the clock starts when the mission banner has left by itself. One
    // wait leaves the level running, ten run its clock out.
    struct Case {
        int waits;
        bool finished;
    } cases[] = {{1, false}, {10, true}};
    for (const Case& c : cases) {
        std::string list;
        for (int i = 0; i < c.waits; ++i) list += "wait\n";
        SimResult r = f.sim("play --level 3 --seed 2 --swaps - --levels " + quoted(table), list);
        ASSERT_EQ(r.code, 0) << r.err;
        Json::Value v = parseJson(r.out);
        EXPECT_EQ(v["finished"].asBool(), c.finished) << c.waits;
        EXPECT_EQ(v["lost"].asBool(), c.finished);
        EXPECT_EQ(v["seconds"].asInt(), 5);
        EXPECT_EQ(v["movesPlayed"].asInt(), 0);
        if (c.finished) {
            EXPECT_EQ(v["secondsUsed"].asInt(), 5);
            EXPECT_EQ(v["secondsLeft"].asInt(), 0);
            EXPECT_LT(v["unplayed"].asInt(), c.waits);
        } else {
            EXPECT_LT(v["secondsUsed"].asInt(), 5);
        }
    }
    // With no thinking time, waits let no time pass.
    SimResult r = f.sim("play --level 3 --seed 2 --think 0 --swaps - --levels " + quoted(table),
                  "wait\nwait\nwait\nwait\nwait\nwait\nwait\nwait\nwait\nwait\n");
    Json::Value v = parseJson(r.out);
    EXPECT_FALSE(v["finished"].asBool());
    EXPECT_EQ(v["secondsUsed"].asInt(), 0);
}

TEST(PlayCommand, BoosterStepsGoThroughTheBoosterBarAndRefusedStepsChangeNothing) {
    Folder f;
    const std::string table = f.smallTable();
    auto play = [&](const std::string& list) {
        SimResult r = f.sim("play --level 4 --seed 3 --swaps - --levels " + quoted(table), list);
        EXPECT_EQ(r.code, 0) << r.err;
        return parseJson(r.out);
    };
    // The broom takes a piece without spending a move; on the hole in the
    // corner it cannot act. A swap off the board and a bat where there is
    // none are refused.
    Json::Value broom = play("broom 4,4\n");
    EXPECT_GT(broom["score"].asInt(), 0);
    EXPECT_EQ(broom["movesUsed"].asInt(), 0);
    EXPECT_EQ(broom["refused"].asInt(), 0);
    Json::Value refused = play("broom 0,0\n8,3,right\nbat 4,4\n");
    EXPECT_EQ(refused["refused"].asInt(), 3);
    EXPECT_EQ(refused["steps"].asInt(), 3);
    EXPECT_EQ(refused["score"].asInt(), 0);
    EXPECT_EQ(refused["movesLeft"].asInt(), 30);
    Json::Value wizard = play("wizard\n");
    EXPECT_GT(wizard["score"].asInt(), broom["score"].asInt()) << "the spell clears every colour";
    EXPECT_EQ(wizard["movesUsed"].asInt(), 0);
}

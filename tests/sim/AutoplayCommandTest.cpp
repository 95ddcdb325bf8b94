// nocturna-sim autoplay: the bots' games and the figures per level, run on
// the built program.

#include "PlayTestKit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

using namespace playkit;

// Runs the built simulator as a user would and judges it by its exit code, its stderr and the JSON
// on its stdout. Refused arguments must give code 2 and an empty stdout. Elsewhere a run's exit
// code is mostly asserted first, so that a failed run shows its stderr instead of a confusing
// parse result. Tests that look at single games pass --per-game and read "records", while "levels"
// holds one row per level and policy, which can be worked out again from those records.
TEST(AutoplayCommand, BadArgumentsAreOneLineOnStderrAndExitTwo) {
    Folder f;
    const std::string table = f.smallTable();
    struct Case {
        std::string args, message;
    } cases[] = {
        {"autoplay --games 2", "--level N (or a list, or all) is required"},
        {"autoplay --level 1 --games 0", "bad --games \"0\""},
        {"autoplay --level 1 --policy clever", "bad --policy \"clever\""},
        {"autoplay --level 1 --boosters many", "bad --boosters \"many\""},
        {"autoplay --level 1 --jobs 0", "bad --jobs \"0\""},
        {"autoplay --level 1 --seed x", "bad --seed \"x\""},
        {"autoplay --level 9", "there is no level 9"},
        {"board --level 9", "there is no level 9"},
        {"autoplay --level 3-1", "bad level list \"3-1\""},
        {"autoplay --level 1,,2", "bad level list"},
        {"autoplay --level 1 --record", "--record needs a value"},
        {"autoplay --level 1 --fast", "unexpected argument \"--fast\""},
        {"campaign --level 1", "--games K is required"},
        {"campaign --games 1 --policy random", "unexpected argument \"--policy\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const auto space = c.args.find(' ');
        // The table goes in right after the subcommand, so "autoplay --level 9" runs as "autoplay
        // --levels <table> --level 9". The case's own arguments stay last, which keeps a trailing
        // "--record" without a value. Every case needs a space, since substr throws when find
        // gives npos.
        SimResult r = f.sim(c.args.substr(0, space) + " --levels " + quoted(table) + c.args.substr(space));
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The first newline must also be the last character. With an empty stderr both sides would
        // be npos and equal, so it is the message check above that rules out silence.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    }
}

// The figures of a level are what its games say, for both bots.
TEST(AutoplayCommand, TheFiguresOfALevelAreThoseOfItsGames) {
    Folder f;
    SimResult r = f.sim("autoplay --levels " + quoted(kLevels) + " --level 6,12 --games 6 --policy both --jobs 2 --per-game");
    ASSERT_EQ(r.code, 0) << r.err;
    Json::Value v = parseJson(r.out);
    EXPECT_EQ(v["games"].asInt(), 6);
    EXPECT_EQ(v["seed"].asInt(), 1);
    // Two levels times the two bots of "--policy both".
    ASSERT_EQ(v["levels"].size(), 4u);
    std::map<std::pair<int, std::string>, std::vector<Json::Value>> games;
    for (const Json::Value& g : v["records"]) games[{g["level"].asInt(), g["policy"].asString()}].push_back(g);
    for (const Json::Value& l : v["levels"]) {
        // operator[] makes an empty list for a pair without games, which the size check below then
        // reports.
        const auto& list = games[{l["level"].asInt(), l["policy"].asString()}];
        SCOPED_TRACE(l.toStyledString());
        ASSERT_EQ(list.size(), 6u);
        int wins = 0, stars = 0;
        double used = 0, ratio = 0, bestLeft = 0;
        for (const Json::Value& g : list) {
            EXPECT_TRUE(g["won"].asBool() != g["lost"].asBool()) << "every game ends, won or lost";
            EXPECT_FALSE(g["stuck"].asBool());
            EXPECT_EQ(g["stars"].asInt() > 0, g["won"].asBool()) << "stars come with a win only";
            wins += g["won"].asBool();
            stars += g["stars"].asInt();
            // A game is measured in what limits it, seconds or moves, so one sum serves both kinds
            // of level.
            used += g["time"].asBool() ? g["secondsUsed"].asInt() : g["movesUsed"].asInt();
            // The cast comes before the division: 1500 points on a target of 1000 must add 1.5,
            // not 1.
            ratio += double(g["score"].asInt()) / g["target"].asInt();
            if (g["won"].asBool()) bestLeft = std::max(bestLeft, g["left"].asDouble());
        }
        EXPECT_EQ(l["wins"].asInt(), wins);
        EXPECT_NEAR(l["winRate"].asDouble(), wins / 6.0, 1e-4);
        EXPECT_NEAR(l["meanStars"].asDouble(), stars / 6.0, 1e-3);
        // The tolerance grows with the mean once that passes 1: a mean of 4 allows 0.004, a mean
        // of 0.5 still 0.001.
        EXPECT_NEAR(l["scoreToTarget"]["mean"].asDouble(), ratio / 6, 1e-3 * std::max(1.0, ratio / 6));
        const Json::Value& q = l["scoreToTarget"];
        EXPECT_LE(q["q1"].asDouble(), q["median"].asDouble());
        EXPECT_LE(q["median"].asDouble(), q["q3"].asDouble());
        const bool time = l["limiter"].asString() == "seconds";
        // Of the two levels played, 12 is limited by time and 6 by moves, so both branches below
        // are used.
        EXPECT_EQ(time, l["level"].asInt() == 12);
        EXPECT_NEAR(l[time ? "meanSecondsUsed" : "meanMovesUsed"].asDouble(), used / 6, 0.01);
        const Json::Value& best = l[time ? "secondsLeftBest5" : "movesLeftBest5"];
        // Only won games have something left to average, so without a win the figure must be null.
        // Otherwise it is held to an upper bound: no mean of wins can exceed the best one.
        if (wins == 0) EXPECT_TRUE(best.isNull());
        else EXPECT_LE(best.asDouble(), bestLeft + 1e-9);
    }
}

// Games are the same whatever the number of workers and whatever the
// order they finish in; another seed plays other games.
TEST(AutoplayCommand, WorkersDoNotChangeTheGames) {
    Folder f;
    const std::string args = "autoplay --levels " + quoted(kLevels) + " --level 1-4,10001 --games 5 --per-game";
    SimResult one = f.sim(args + " --jobs 1");
    SimResult three = f.sim(args + " --jobs 3");
    ASSERT_EQ(one.code, 0) << one.err;
    ASSERT_EQ(three.code, 0) << three.err;
    // The whole output is compared as text, so nothing that depends on the worker count or on
    // timing may be printed in it.
    EXPECT_EQ(one.out, three.out);
    SimResult other = f.sim(args + " --jobs 3 --seed 2");
    EXPECT_NE(parseJson(other.out)["records"], parseJson(one.out)["records"]);
}

TEST(AutoplayCommand, PreLevelBoostersAreOnTheBoardAndTheBatIsReleasedFirst) {
    Folder f;
    const std::string dir = f.file("records");
    SimResult r = f.sim("autoplay --levels " + quoted(kLevels) + " --level 11 --games 3 --boosters pre --jobs 2 --record " +
                  quoted(dir));
    ASSERT_EQ(r.code, 0) << r.err;
    for (int g = 0; g < 3; ++g) {
        // Without --policy the recorded files carry "greedy" in their names, and games count from
        // 0.
        const std::string steps = slurp(dir + "/level-11-greedy-game-" + std::to_string(g) + ".txt");
        EXPECT_NE(steps.find("--boosters pre"), std::string::npos) << steps;
        // The first step after the two header lines sets the bat free.
        std::istringstream in(steps);
        std::string line;
        std::getline(in, line);
        std::getline(in, line);
        std::getline(in, line);
        // rfind from position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(line.rfind("bat ", 0), 0u) << steps;
    }
}

// The end-of-level bonus always ends: on the open four-colour time levels
// where it once chained on for hours, every game ends, well within a
// minute and a half of game time, with a score short of the int's end.
TEST(AutoplayCommand, TheEndOfLevelBonusEndsOnTheWorstBoards) {
    Folder f;
    SimResult r = f.sim("autoplay --levels " + quoted(kLevels) +
                        " --level 33,64,10003 --games 20 --policy both --jobs 3 --per-game");
    ASSERT_EQ(r.code, 0) << r.err;
    const Json::Value v = parseJson(r.out);
    // Three levels, two bots and 20 games each make 120 records.
    ASSERT_EQ(v["records"].size(), 3u * 2 * 20);
    for (const Json::Value& g : v["records"]) {
        SCOPED_TRACE("level " + g["level"].asString() + ", seed " + g["seed"].asString());
        EXPECT_FALSE(g["stuck"].asBool());
        EXPECT_NE(g["won"].asBool(), g["lost"].asBool());
        EXPECT_LE(g["endPhase"].asDouble(), 90.0);
        // A score wrapped past the int's end would show as negative, and one held at the end would
        // equal max, so the two bounds catch both.
        EXPECT_GE(g["score"].asInt(), 0);
        EXPECT_LT(g["score"].asInt(), std::numeric_limits<int>::max());
    }
    for (const Json::Value& l : v["levels"]) EXPECT_LE(l["longestEndPhase"].asDouble(), 90.0);
}

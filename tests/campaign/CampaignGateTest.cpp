// The campaign gate: the greedy bot plays a few games of every level with a
// fixed seed on the built nocturna-sim. Every game must end properly, every
// level must be won at least once, and the first twenty levels at least
// every other game. A level that fails here needs retuning (see
// docs/levels.md for the full picture).

#include "../sim/PlayTestKit.h"

#include "game/leveldata/LevelDesign.h"
#include "game/leveldata/SessionRules.h"

#include <algorithm>
#include <limits>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

using namespace playkit;

namespace {

#if defined(NOCTURNA_SANITIZED)
// Under the sanitizers the bot is many times slower than a whole campaign
// allows; the sessions it plays are covered there by the play and autoplay
// tests, and the gate itself is the plain build's.
constexpr bool kSanitized = true;
constexpr int kGames = 1;
#else
constexpr bool kSanitized = false;
constexpr int kGames = 8;
#endif
constexpr const char* kSeed = "20261223";

class CampaignGate : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        games_ = new Json::Value;
        if (kSanitized) return;
        Folder f;
        SimResult r = f.sim("autoplay --levels " + quoted(kLevels) + " --level all --policy greedy --games " +
                            std::to_string(kGames) + " --seed " + kSeed + " --jobs 2 --per-game");
        ASSERT_EQ(r.code, 0) << r.err;
        *games_ = parseJson(r.out);
    }
    static void TearDownTestSuite() {
        delete games_;
        games_ = nullptr;
    }
    static const Json::Value& games() { return *games_; }

    void SetUp() override {
        if (kSanitized) GTEST_SKIP() << "the campaign gate runs in the plain build";
        ASSERT_TRUE(LevelDesign::loadTable(kLevels));
    }
    void TearDown() override { LevelDesign::resetTable(); }

private:
    static Json::Value* games_;
};

Json::Value* CampaignGate::games_ = nullptr;

} // namespace

TEST_F(CampaignGate, EveryLevelIsPlayedAndEveryGameEndsProperly) {
    ASSERT_TRUE(LevelDesign::table().errors.empty()) << LevelDesign::table().errors.front();
    std::map<int, int> played;
    for (const Json::Value& g : games()["records"]) {
        const int level = g["level"].asInt();
        SCOPED_TRACE("level " + std::to_string(level) + ", game " + g["game"].asString() + ", seed " +
                     g["seed"].asString());
        ++played[level];
        // The end-of-level bonus always ends: no game is given up.
        EXPECT_FALSE(g["stuck"].asBool()) << "the game was given up";
        EXPECT_NE(g["won"].asBool(), g["lost"].asBool()) << "won or lost, never both or neither";
        EXPECT_EQ(g["target"].asInt(), LevelDesign::getTargetScore(level));
        EXPECT_EQ(g["time"].asBool(), LevelDesign::getTime(level) > 0);
        // The session's score is a 32-bit count: a bonus that chained long
        // enough would wrap it or stop at the int's end.
        EXPECT_GE(g["score"].asInt(), 0) << "the score wrapped round";
        EXPECT_LT(g["score"].asInt(), std::numeric_limits<int>::max()) << "the score stopped at the int's end";
        const int stars = SessionRules::starsFor(g["score"].asInt(), g["target"].asInt());
        EXPECT_EQ(g["stars"].asInt(), g["won"].asBool() ? stars : 0);
        if (g["won"].asBool()) {
            EXPECT_GE(stars, 1) << "a win reaches the target";
        }
        if (!g["time"].asBool()) {
            EXPECT_GE(g["movesUsed"].asInt(), 1);
            EXPECT_LE(g["movesUsed"].asInt(), g["limit"].asInt());
        }
    }
    EXPECT_EQ(played.size(), LevelDesign::table().records.size());
    for (const auto& [level, record] : LevelDesign::table().records)
        EXPECT_EQ(played[level], kGames) << "level " << level;
}

TEST_F(CampaignGate, EveryLevelIsWonAtLeastOnce) {
    for (const Json::Value& l : games()["levels"])
        EXPECT_GE(l["wins"].asInt(), 1) << "level " << l["level"].asInt() << " was never won in " << kGames
                                        << " games (seed " << kSeed << ")";
}

TEST_F(CampaignGate, TheFirstTwentyLevelsAreWonAtLeastEveryOtherGame) {
    int checked = 0;
    for (const Json::Value& l : games()["levels"]) {
        if (l["level"].asInt() > 20) continue;
        ++checked;
        EXPECT_GE(2 * l["wins"].asInt(), l["games"].asInt())
            << "level " << l["level"].asInt() << ": " << l["wins"].asInt() << " wins in " << l["games"].asInt();
    }
    EXPECT_EQ(checked, 20);
}

// The rows the game design fixes say so in their note; every other row's
// target is ours, set so that a median game scores 1.2 to 4 times it
// (docs/levels.md shows the curve over 100 games). A few games are
// noisier, so this only catches a target far off its level's play: a slip
// of a digit, or scoring that changed under the table.
TEST_F(CampaignGate, DesignedTargetsFitTheirLevelsPlay) {
    std::set<int> fixedRows;
    {
        std::istringstream in(slurp(kLevels));
        const std::regex note(R"(^# level (\d+):)");
        std::string line;
        int noted = -1;
        std::smatch m;
        while (std::getline(in, line)) {
            if (std::regex_search(line, m, note)) noted = std::stoi(m[1]);
            else if (line.rfind('#', 0) != 0) noted = -1;
            else if (noted > 0 && line.find("fixed by the game design") != std::string::npos) fixedRows.insert(noted);
        }
    }
    EXPECT_EQ(fixedRows.size(), 13u) << "levels 1, 2, 3, 6, 12, 14, 15, 91, 106, 109, 114, S1 and S20";
    std::map<int, std::vector<double>> ratios;
    for (const Json::Value& g : games()["records"])
        ratios[g["level"].asInt()].push_back(g["score"].asDouble() / g["target"].asDouble());
    int checked = 0;
    for (auto& [level, r] : ratios) {
        if (fixedRows.count(level)) continue;
        ++checked;
        std::sort(r.begin(), r.end());
        const double median = (r[(r.size() - 1) / 2] + r[r.size() / 2]) / 2;
        EXPECT_GE(median, 1.0) << "level " << level << ": the median game misses its target";
        EXPECT_LE(median, 6.0) << "level " << level << ": the median game scores " << median << " times its target";
    }
    EXPECT_EQ(checked, 127);
}

// The session's rules on plain counters: when a level ends, whether it is
// won, and the stars a score earns.

#include "game/leveldata/SessionRules.h"

#include <gtest/gtest.h>

namespace {

// Counters with the target already met, 1200 of 1000, and the limiter not yet spent. Each case
// then changes only what it is about; the fields not set here keep their defaults.
MissionCounters base(int mission, bool timeLevel = false) {
    MissionCounters c;
    c.mission = mission;
    c.timeLevel = timeLevel;
    c.target = 1000;
    c.score = 1200;
    c.movesLeft = timeLevel ? -1 : 8;
    return c;
}

} // namespace

// The steps lie at 100, 150 and 200 percent, with the fraction dropped: 1499 of 1000 is 149
// percent and earns one star, 1500 is 150 and earns two.
TEST(SessionRulesTest, StarsFollowIntegerPercentages) {
    struct Case {
        int score, target, stars;
    } cases[] = {
        {999, 1000, 0}, {1000, 1000, 1}, {1499, 1000, 1}, {1500, 1000, 2},
        {1999, 1000, 2}, {2000, 1000, 3}, {5000, 1000, 3}, {149, 100, 1},
        {0, 0, 3},   // a target of 0 cannot divide: every score is full marks
        {-5, 1000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SessionRules::starsFor(c.score, c.target), c.stars) << c.score << "/" << c.target;
}

// The fill is the score over twice the target, held at 1: 1000 / 2000 gives 0.5, and 5000 / 2000
// would be 2.5. A target of 0 gives a full bar instead of a division.
TEST(SessionRulesTest, ScoreBarFillsToTwiceTheTarget) {
    EXPECT_FLOAT_EQ(SessionRules::scoreBarFill(0, 1000), 0.0f);
    EXPECT_FLOAT_EQ(SessionRules::scoreBarFill(1000, 1000), 0.5f);
    EXPECT_FLOAT_EQ(SessionRules::scoreBarFill(5000, 1000), 1.0f);
    EXPECT_FLOAT_EQ(SessionRules::scoreBarFill(10, 0), 1.0f);
}

TEST(SessionRulesTest, EndCheckByMissionAndLimiter) {
    struct Case {
        const char* what;
        MissionCounters c;
        EndCheck expected;
    };
    // push_back stores a copy of the counters, so a block can go on changing c for its next case
    // without touching the ones already listed.
    std::vector<Case> cases;
    // A score level plays every move even with the target reached.
    cases.push_back({"score level, target met, moves left", base(1), EndCheck::Continue});
    {
        auto c = base(1);
        c.movesLeft = 0;
        cases.push_back({"score level out of moves", c, EndCheck::MissionComplete});
    }
    {
        auto c = base(2);
        c.websLeft = 0;
        cases.push_back({"webs cleared, target met, moves level", c, EndCheck::MissionComplete});
        // Only the score changes from the case before, so the target alone keeps the level going.
        c.score = 900;
        cases.push_back({"webs cleared below target", c, EndCheck::Continue});
    }
    {
        auto c = base(2, true);
        c.websLeft = 0;
        cases.push_back({"webs cleared on a time level before the time is over", c, EndCheck::Continue});
        c.timeOver = true;
        cases.push_back({"time over", c, EndCheck::MissionComplete});
        // Taken back so that the negative moves counter is the only thing that could end the
        // level.
        c.timeOver = false;
        c.movesLeft = -3; // combinations push the unused counter down
        cases.push_back({"moves counter below zero on a time level", c, EndCheck::Continue});
    }
    {
        auto c = base(4);
        c.enemiesLeft = 0;
        c.score = 900;
        cases.push_back({"enemies defeated below target", c, EndCheck::Continue});
        // Exactly the target counts as met.
        c.score = 1000;
        cases.push_back({"enemies defeated, target met", c, EndCheck::MissionComplete});
    }
    {
        auto c = base(6);
        // An empty order slot holds -1 and counts as done; the 3 in the next case is an order
        // still open.
        c.orderQuantity = {0, -1, -1};
        cases.push_back({"first order done, empty slots", c, EndCheck::MissionComplete});
        c.orderQuantity = {0, 3, -1};
        cases.push_back({"second order still open", c, EndCheck::Continue});
    }
    {
        auto c = base(3);
        c.potionsLeft = {0, 1, 0};
        cases.push_back({"a potion still up", c, EndCheck::Continue});
        c.potionsLeft = {0, 0, 0};
        cases.push_back({"all potions down", c, EndCheck::MissionComplete});
    }
    for (const Case& k : cases) EXPECT_EQ(SessionRules::endCheck(k.c), k.expected) << k.what;
}

// Both conditions are needed, and the limiter plays no part: these counters still have 8 moves
// left and can be won.
TEST(SessionRulesTest, WinNeedsTargetAndMission) {
    auto web = base(2);
    web.websLeft = 1;
    EXPECT_FALSE(SessionRules::isWon(web));
    web.websLeft = 0;
    EXPECT_TRUE(SessionRules::isWon(web));
    auto score = base(1);
    // One point short fails a score level, whose mission has nothing else to clear.
    score.score = 999;
    EXPECT_FALSE(SessionRules::isWon(score));
    auto orders = base(6);
    orders.orderQuantity = {0, -1, -1};
    EXPECT_TRUE(SessionRules::isWon(orders));
    auto enemies = base(4);
    enemies.enemiesLeft = 0;
    enemies.score = 999;
    EXPECT_FALSE(SessionRules::isWon(enemies));
}

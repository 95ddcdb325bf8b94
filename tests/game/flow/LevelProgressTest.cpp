// What a finished level records: stars and best scores that only grow, the
// unlocks of the next and the secret levels, the first-completion flags, and
// the progress questions the map and the popups ask.

#include "game/flow/FlowWorld.h"

#include "game/progress/LifeClock.h"

namespace {

// Wins are staged through the game manager, with no board played. Ordinary levels are numbered
// from 1 but saved from index 0, so level 3 is index 2; secret levels are numbered from 10001 and
// saved apart, so 10002 is secret index 1.
class LevelProgressTest : public FlowWorld {
protected:
    void SetUp() override {
        FlowWorld::SetUp();
        registerLevelScreen();
    }
    // Plays `level` to `score` and wins it.
    void win(int level, int score) {
        // The level goes first because gameWin takes no argument and records under currentLevel.
        // newGame has to clear the score before addScore: without that, wins of 2100 and then 1100
        // would end at 3200 and earn three stars instead of one.
        game()->currentLevel = level;
        game()->newGame();
        game()->addScore(score);
        game()->gameWin();
    }
    // Opens every level up to `level` (as if 1 .. level-1 were won).
    void openUpTo(int level) {
        // Fills indexes 0 to level - 1: openUpTo(6) opens levels 1 to 6 and leaves level 7 shut,
        // so that winning 6 counts as a first completion.
        for (int i = 0; i < level; ++i) save()->setLevelUnlocked(i, true);
    }
};

} // namespace

TEST_F(LevelProgressTest, TheGlobalStateKeepsTheLevelThatTheLevelQuestionsAnswerFor) {
    LevelDesign::setCurrentLevelSource(nullptr);
    game()->currentLevel = 12;
    EXPECT_EQ(LevelDesign::currentLevel(), 12);
    LevelDesign::setCurrentLevel(30);
    EXPECT_EQ(game()->currentLevel, 30);
    EXPECT_EQ(LevelDesign::getMaxMoves(), LevelDesign::getMaxMoves(30));
    // A source changes the answer but not the stored level, which is why the field still holds 30
    // afterwards.
    LevelDesign::setCurrentLevelSource([] { return 5; });
    EXPECT_EQ(LevelDesign::currentLevel(), 5) << "a source answers in place of the owner";
    EXPECT_EQ(game()->currentLevel, 30);
}

TEST_F(LevelProgressTest, StarsFollowThePercentageOfTheTarget) {
    // The target here is 1000. One star starts at 100 %, two at 150 %, three at 200 %, and the
    // pairs sit one point below and right on each threshold; 999 is 99.9 % and must not round up
    // to a star. 9000 shows the cap at three.
    const std::pair<int, int> cases[] = {{999, 0}, {1000, 1}, {1499, 1}, {1500, 2}, {1999, 2}, {2000, 3}, {9000, 3}};
    for (auto [score, stars] : cases) {
        SCOPED_TRACE(score);
        game()->currentLevel = 3;
        game()->session().score = score;
        game()->saveStarsAndScore();
        EXPECT_EQ(game()->lastWinStars, static_cast<float>(stars));
    }
}

TEST_F(LevelProgressTest, StarsAndBestScoreOnlyGrow) {
    win(4, 2100);
    EXPECT_EQ(game()->getLevelStars(4), 3);
    EXPECT_EQ(game()->getLevelHighScore(4), 2100);
    EXPECT_TRUE(game()->newHighScore);

    win(4, 1100); // one star, a lower score
    EXPECT_EQ(game()->lastWinStars, 1.0f);
    EXPECT_EQ(game()->getLevelStars(4), 3);
    EXPECT_EQ(game()->getLevelHighScore(4), 2100);
    EXPECT_FALSE(game()->newHighScore);

    win(4, 2500);
    EXPECT_EQ(game()->getLevelHighScore(4), 2500);
    EXPECT_TRUE(game()->newHighScore);
    // restart drops what was not written to the store, so these values come from the save and not
    // from memory.
    restart();
    EXPECT_EQ(game()->getLevelStars(4), 3);
    EXPECT_EQ(game()->getLevelHighScore(4), 2500);
}

TEST_F(LevelProgressTest, SecretLevelsKeepTheirOwnStarsAndScores) {
    save()->setSecretLevelUnlocked(1, true);
    win(10002, 1600);
    EXPECT_EQ(save()->getStarsSecret(1), 2);
    EXPECT_EQ(save()->getHighScoresSecret(1), 1600);
    EXPECT_EQ(game()->getLevelStars(10002), 2);
    EXPECT_EQ(game()->getLevelHighScore(10002), 1600);
    // The total includes secret levels: no ordinary level has been won, so both stars come from
    // 10002.
    EXPECT_EQ(game()->getTotalStars(), 2);
}

TEST_F(LevelProgressTest, AWinGivesTheLifeBackHandsOverAndIsSaved) {
    save()->setValueLives(3);
    openUpTo(2);
    win(2, 1200);
    // 3 + 1: the win returns a life, and newGame by itself has taken none.
    EXPECT_EQ(save()->getLives(), 4);
    EXPECT_EQ(count("showGameWin"), 1);
    restart();
    EXPECT_TRUE(save()->getLevelUnlocked(2)); // level 3 is open
    EXPECT_EQ(save()->getStars(1), 1);
}

TEST_F(LevelProgressTest, FirstCompletionOfLevelSixOpensLevelSevenAndTheFirstSecretLevel) {
    std::vector<std::pair<int, int>> progressReports;
    ProgressReports r;
    // Both callbacks write to one list, the high score under a negated level, so a single
    // comparison shows which reports came and in what order.
    r.updatePlayerLevel = [&](int level, int score) { progressReports.push_back({level, score}); };
    r.updateHighscore = [&](int level, int) { progressReports.push_back({-level, 0}); };
    game()->setProgressReports(r);
    openUpTo(6);

    win(6, 1000);
    EXPECT_TRUE(game()->isLevelOpen(7));
    EXPECT_TRUE(game()->isLevelUnlocked(6));
    EXPECT_TRUE(game()->isLevelOpen(10001));
    EXPECT_TRUE(game()->firstWinPrize);
    EXPECT_TRUE(game()->unlockAnimationPending);
    EXPECT_FALSE(game()->worldCompletedPending);
    EXPECT_EQ(javaCalls("saveNewLevelOnFB"), std::vector<std::string>{"7"});
    EXPECT_EQ(javaCalls("levelEvent"),
              (std::vector<std::string>{"LevelTotal, LevelCompletedTotal, 6", "LevelUnique, LevelCompletedUnique, 6"}));
    // The first completion reports level 7 with the score and sends no high-score entry, though
    // 1000 is the first score stored for level 6.
    EXPECT_EQ(progressReports, (std::vector<std::pair<int, int>>{{7, 1000}}));

    // A replay is no first completion; a new best score is reported.
    progressReports.clear();
    win(6, 1300);
    EXPECT_FALSE(game()->firstWinPrize);
    EXPECT_FALSE(game()->unlockAnimationPending);
    EXPECT_EQ(javaCalls("saveNewLevelOnFB").size(), 1u);
    EXPECT_EQ(progressReports, (std::vector<std::pair<int, int>>{{-6, 0}}));
    // The callbacks hold references to progressReports and the game manager outlives this test
    // body, so they are removed before the list goes out of scope.
    game()->setProgressReports({});
}

TEST_F(LevelProgressTest, FirstWinOfTheLastWorldOneLevelCompletesTheWorld) {
    openUpTo(105);
    EXPECT_FALSE(game()->isWorldUnlocked(2));
    win(105, 1000);
    EXPECT_TRUE(game()->worldCompletedPending);
    EXPECT_TRUE(game()->isWorldUnlocked(2));

    game()->worldCompletedPending = false;
    win(105, 1000);
    EXPECT_FALSE(game()->worldCompletedPending);
}

TEST_F(LevelProgressTest, SecretLevelsOpenTheirFollowersAndPayTheFirstWinOnce) {
    // Secret level 1 leads to no other secret level.
    save()->setSecretLevelUnlocked(0, true);
    win(10001, 1000);
    EXPECT_FALSE(game()->isLevelOpen(10002));
    EXPECT_TRUE(game()->firstWinPrize);
    java->calls.clear();

    save()->setSecretLevelUnlocked(1, true); // secret 2
    win(10002, 1000);
    EXPECT_TRUE(game()->isLevelOpen(10003));
    EXPECT_TRUE(game()->isLevelUnlocked(10002));
    EXPECT_TRUE(game()->firstWinPrize);
    EXPECT_TRUE(save()->getSecretLevelCompleted(1));
    // Events carry the secret level's own number, 2 for 10002, and the unique event comes before
    // the total, the reverse of ordinary levels.
    EXPECT_EQ(javaCalls("levelEvent"), (std::vector<std::string>{"LevelUnique, SpecialLevelCompletedUnique, 2",
                                                                 "LevelTotal, SpecialLevelCompletedTotal, 2"}));
    win(10002, 900);
    EXPECT_FALSE(game()->firstWinPrize);
}

TEST_F(LevelProgressTest, WinningTheLastLevelMarksItCompleted) {
    openUpTo(120);
    EXPECT_EQ(game()->getLastUnlockedLevel(), 120);
    win(120, 1000);
    // 121 stands for no level: being one past the last, it says that 120 itself is won.
    EXPECT_EQ(game()->getLastUnlockedLevel(), 121);
}

TEST_F(LevelProgressTest, ALossResetsTheLifeClockAndHandsOverToTheLossPresentation) {
    save()->setValueLives(4);
    store().setInt64(LifeClock::kKey, kNow - 100); // no life owed
    // Level 3 is a score level in the table (the statistic depends on the mission).
    LevelDesign::loadTable(std::string(NOCTURNA_TEST_DATA) + "/../../assets/levels/levels.txt");
    game()->currentLevel = 3;
    game()->newGame();
    game()->addScore(100);
    game()->gameLose();
    EXPECT_EQ(count("loserGiveUp"), 1);
    EXPECT_EQ(count("showGameWin"), 0);
    EXPECT_EQ(store().getInt64(LifeClock::kKey, 0), kNow); // at 4 lives a new period starts now
    const auto events = javaCalls("levelEvent");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "LevelTotal, LevelFailedTotal, 3");
    EXPECT_EQ(javaCalls("levelDesignEvent"), std::vector<std::string>{"LevelScoreHard, 3"});
}

TEST_F(LevelProgressTest, ATimeBombEndsTheLevelAtOnceAndAContinueReopensIt) {
    game()->currentLevel = 9;
    game()->timeBombExplode();
    EXPECT_TRUE(game()->levelOver());
    EXPECT_EQ(handed, (std::vector<std::string>{"lock", "showGameLosePopUp"}));

    game()->session().bonusShown = true;
    game()->continuePlaying();
    EXPECT_FALSE(game()->levelOver());
    EXPECT_FALSE(game()->bonusShown());
    EXPECT_EQ(handed.back(), "unlock");
    EXPECT_FALSE(sounds("resumeEffects").empty());
}

TEST_F(LevelProgressTest, DifficultyStatisticsByScoreAndMission) {
    struct Case {
        int level;
        int score;
        MatchCounters counters;
        std::vector<std::string> events;
    };
    // Levels 6 (webs), 14 (potions) and 91 (ice) of the table.
    LevelDesign::loadTable(std::string(NOCTURNA_TEST_DATA) + "/../../assets/levels/levels.txt");
    MatchCounters webs;
    webs.websTotal = 10;
    webs.websLeft = 4; // 6 of 10 cleared: under 70 %
    MatchCounters ice;
    ice.iceTotal = 10;
    // 7 of 10 cleared is exactly 70 %, which already counts as Ok.
    ice.iceLeft = 3;
    MatchCounters potions;
    potions.potionsTotal = {1, 1, 0};
    potions.potionsLeft = {1, 1, 0}; // neither of the two brought down
    // The score is rated first and the mission second, each on its own: 600 is Hard, 1000 and 1500
    // are Ok, 2001 is Easy. Level 3 is a score level, so it sends one event.
    const Case cases[] = {
        {3, 600, {}, {"LevelScoreHard, 3"}},
        {3, 1500, {}, {"LevelScoreOk, 3"}},
        {3, 2001, {}, {"LevelScoreEasy, 3"}},
        {6, 1000, webs, {"LevelScoreOk, 6", "LevelWebHard, 6"}},
        {91, 1000, ice, {"LevelScoreOk, 91", "LevelIcesOk, 91"}},
        {14, 1000, potions, {"LevelScoreOk, 14", "LevelPotionsHard, 14"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        java->calls.clear();
        counters = c.counters;
        game()->currentLevel = c.level;
        game()->session().score = c.score;
        game()->sendFlurryMatchStatistics();
        EXPECT_EQ(javaCalls("levelDesignEvent"), c.events);
    }
    LevelDesign::resetTable();
}

TEST(ProgressQuestions, NumbersShownWithinTheirWorld) {
    // World one ends at 105 and world two counts on from there: 120 - 105 = 15. Secret numbers
    // drop 10000, and their second world starts at 10019, so 10020 - 10018 = 2.
    const std::pair<int, int> cases[] = {{1, 1}, {105, 105}, {106, 1}, {120, 15}, {10001, 1}, {10018, 18}, {10019, 1}, {10020, 2}};
    for (auto [level, shown] : cases) EXPECT_EQ(GameManager::getWorldLevel(level), shown) << level;
}

TEST_F(LevelProgressTest, OnlyTheTwoWorldsExist) {
    EXPECT_TRUE(game()->isWorldUnlocked(1));
    EXPECT_FALSE(game()->isWorldUnlocked(2));
    EXPECT_FALSE(game()->isWorldUnlocked(0));
    EXPECT_FALSE(game()->isWorldUnlocked(3));
    // The numbers just outside 1 to 120 and 10001 to 10020 must be answered with false; as a save
    // index, level 0 would be -1.
    EXPECT_FALSE(game()->isLevelOpen(0));
    EXPECT_FALSE(game()->isLevelOpen(121));
    EXPECT_FALSE(game()->isLevelOpen(10021));
}

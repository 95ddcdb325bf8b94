// The win and lose popups: what they show, where each button leads, and that
// a double tap (or a tap on a second button) spends nothing twice.

#include "game/flow/FlowWorld.h"

#include "engine/graphics/Label.h"
#include "engine/graphics/Menu.h"
#include "engine/graphics/Sprite.h"
#include "game/progress/LifeClock.h"
#include "game/ui/Congratulations.h"
#include "game/ui/GameLosePopUp.h"
#include "game/ui/GameWinPopUp.h"

namespace {

// Opens the win and lose popups on a level layer, taps their buttons and compares what was handed
// over, played or posted with what is expected. The helpers won and lost start a level and put the
// popup on the layer; won also scores and wins through the game object first, so the popup finds
// real results. The records in handed and in the audio engine grow over a whole test, so they are
// cleared after the popup is up and before the taps that count. The saved game is shared by the
// cases of one test, and earlier wins and unlocks stay in it.
class EndPopUpsTest : public FlowWorld {
protected:
    void SetUp() override {
        FlowWorld::SetUp();
        registerLevelScreen();
        // Entry i stands for level i + 1, so levels 1 to 10 are open. Winning level 3 is therefore
        // a replay, as level 4 is open already.
        for (int i = 0; i < 10; ++i) save()->setLevelUnlocked(i, true);
    }
    // Wins `level` with `stars` through the real bookkeeping and opens the popup.
    std::shared_ptr<GameWinPopUp> won(int level, int stars) {
        game()->currentLevel = level;
        game()->newGame();
        // Indexed by stars, so only 0 to 3 are valid. With the target of 1000 used here, 2 stars
        // score 1500 and 3 stars score 2000, while 0 stars stay below the target at 500.
        const int percent[4] = {50, 100, 150, 200};
        game()->addScore(kTarget * percent[stars] / 100);
        // The win is recorded before the popup is created, so that it opens on finished results.
        game()->gameWin();
        auto p = GameWinPopUp::create();
        layer->addChild(p, 20);
        runFor(0.35); // slid in
        return p;
    }
    // Unlike won, this adds no score and records no result: the level is started and the popup is
    // laid over it at once.
    std::shared_ptr<GameLosePopUp> lost(int level) {
        game()->currentLevel = level;
        game()->newGame();
        auto p = GameLosePopUp::create();
        layer->addChild(p, 20);
        runFor(0.35);
        return p;
    }
    // Gives null when the menu has no button with that tag, which is why the loop over the other
    // buttons checks first.
    static engine::Node* button(PopUp* p, int tag) { return p->getMenu()->getChildByTag(tag); }
};

} // namespace

TEST_F(EndPopUpsTest, EveryButtonOfTheWinPopUpLeadsOnOnce) {
    struct Case {
        int tag;
        const char* handOver;
    };
    const Case cases[] = {{GameWinPopUp::kTagClose, "worldMap"},
                          {GameWinPopUp::kTagRetry, "levelPopUp"},
                          {GameWinPopUp::kTagNextLevel, "levelPopUp"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        auto p = won(3, 2);
        game()->unlockAnimationPending = false; // a replay: Next Level stays on the level screen
        // Both records are emptied after the win, so that only what the taps cause is counted.
        handed.clear();
        engine::AudioEngine::getInstance().clearCalls();
        engine::Node* b = button(p.get(), c.tag);
        // No frame runs between the taps, so the later ones reach a popup that is still on the
        // layer, and it has to ignore them itself.
        tap(b);
        tap(b);
        for (int other : {GameWinPopUp::kTagClose, GameWinPopUp::kTagRetry, GameWinPopUp::kTagNextLevel})
            if (other != c.tag && button(p.get(), other)) tap(button(p.get(), other));
        EXPECT_EQ(handed, std::vector<std::string>{c.handOver});
        // One click sound for all the taps shows that the later ones were dropped before any
        // effect.
        EXPECT_EQ(played(PopUp::kSoundButton), 1);
        runFor(1.0);
        // The shared pointer keeps the popup alive after it has left the layer, so its parent can
        // still be read.
        EXPECT_EQ(p->getParent(), nullptr);
    }
}

TEST_F(EndPopUpsTest, ShareTappedTwicePostsOnceAndNotAfterLeaving) {
    auto p = won(3, 3);
    engine::Node* share = button(p.get(), GameWinPopUp::kTagShare);
    tap(share);
    tap(share);
    EXPECT_EQ(javaCalls("tryPostLevelCompleted").size(), 1u);
    EXPECT_TRUE(p->isShared());
    EXPECT_FALSE(static_cast<engine::MenuItem*>(share)->isEnabled());

    // The post finished: the button comes back, but once the player has
    // left with another button it posts nothing.
    p->enableShareButton();
    EXPECT_TRUE(static_cast<engine::MenuItem*>(share)->isEnabled());
    tap(button(p.get(), GameWinPopUp::kTagClose));
    // The handler is called directly, past the menu, to show that it refuses by itself once
    // another button has been used.
    p->shareButton(share);
    EXPECT_EQ(javaCalls("tryPostLevelCompleted").size(), 1u);
}

TEST_F(EndPopUpsTest, OneStarFliesInAndOnlyItsSoundPlays) {
    auto p = won(3, 1);
    EXPECT_NE(p->getChildByTag(GameWinPopUp::kTagStarBase + 1), nullptr);
    EXPECT_EQ(p->getChildByTag(GameWinPopUp::kTagStarBase + 2), nullptr);
    EXPECT_EQ(p->getChildByTag(GameWinPopUp::kTagStarBase + 3), nullptr);
    runFor(3);
    EXPECT_EQ(played("Star1.mp3"), 1);
    EXPECT_EQ(played("Star2.mp3"), 0);
    EXPECT_EQ(played("Star3.mp3"), 0);
    // The star came to rest in its slot.
    engine::Node* star = p->getChildByTag(GameWinPopUp::kTagStarBase + 1);
    // The place is given as fractions of the popup and converted by posX and posY; half a unit is
    // allowed for the end of the movement.
    EXPECT_NEAR(star->getPositionX(), p->posX(0.25f), 0.5);
    EXPECT_NEAR(star->getPositionY(), p->posY(0.725f), 0.5);
}

TEST_F(EndPopUpsTest, ANewBestScoreBlinksInWithItsSound) {
    {
        auto p = won(3, 3); // the first score is a new best
        auto* best = p->getChildByTag(GameWinPopUp::kTagHighscore);
        ASSERT_NE(best, nullptr);
        // For a new best the label starts at scale 0, so it is present but cannot be seen until it
        // blinks in.
        EXPECT_NEAR(best->getScale(), 0, 1e-6);
        // The sum is 3.45 seconds, long enough for the label to appear after three stars.
        runFor(3 * 0.75 + 0.4 + 0.8);
        EXPECT_NEAR(best->getScale(), 1, 1e-4);
        EXPECT_EQ(played("Highscore.mp3"), 1);
        EXPECT_EQ(dynamic_cast<engine::Label*>(best)->getString(), "Highscore: 2000");
        // The first popup is taken off by hand, so that the second win does not open over it.
        p->removingPopUp();
    }
    engine::AudioEngine::getInstance().clearCalls();
    auto p = won(3, 2); // lower: no new best
    auto* best = p->getChildByTag(GameWinPopUp::kTagHighscore);
    // Without a new best the label has its full size from the start and no action running on it.
    EXPECT_FLOAT_EQ(best->getScale(), 1);
    EXPECT_EQ(best->getNumberOfRunningActions(), 0u);
    runFor(4);
    EXPECT_EQ(played("Highscore.mp3"), 0);
}

TEST_F(EndPopUpsTest, WhereNextLevelLeads) {
    struct Case {
        int level;
        bool firstWin;
        int nextLevel;
        const char* handOver;
    };
    const Case cases[] = {
        {3, false, 4, "levelPopUp"},      // a replay: straight to the next level's popup
        {9, true, 10, "worldMap"},        // a first win: the map shows the unlock
        {120, false, 121, "worldMap"},    // the last level
        {10002, false, 10003, "worldMap"}, // secret levels go back to the map
        {10001, false, 10, "levelPopUp"},  // no next secret level: the last unlocked level, offered at once
    };
    // The cases run in order on one saved game. The last one still expects level 10, the end of
    // the unbroken row opened in SetUp, although the case of level 120 has set entries 119 and 120
    // by then.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        if (c.level > 10000) {
            // Secret levels are numbered from 10001, so 10002 is entry 1.
            save()->setSecretLevelUnlocked(c.level - 10001, true);
            save()->setSecretLevelCompleted(c.level - 10001, !c.firstWin);
        } else {
            save()->setLevelUnlocked(c.level - 1, true);
            // For level 9, entry 9 is level 10; locking it makes the win a first one, while
            // leaving it open makes a replay.
            save()->setLevelUnlocked(c.level, !c.firstWin); // the next entry: won before
        }
        auto p = won(c.level, 1);
        handed.clear();
        tap(button(p.get(), GameWinPopUp::kTagNextLevel));
        EXPECT_EQ(handed, std::vector<std::string>{c.handOver});
        EXPECT_EQ(game()->currentLevel, c.nextLevel);
        runFor(1);
    }
}

TEST_F(EndPopUpsTest, TheLosePopUpLeadsOnOnceAndRetryNeedsALife) {
    struct Case {
        int tag;
        int lives;
        const char* handOver;
    };
    const Case cases[] = {{GameLosePopUp::kTagClose, 3, "worldMap"},
                          {GameLosePopUp::kTagRetry, 3, "levelPopUp"},
                          {GameLosePopUp::kTagRetry, 0, "worldMap"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tag) + " with " + std::to_string(c.lives));
        save()->setValueLives(c.lives);
        // Only a minute of the waiting time has passed, so the clock adds no life and the case
        // with 0 lives stays at 0.
        store().setInt64(LifeClock::kKey, kNow - 60); // no life owed
        auto p = lost(12);
        handed.clear();
        engine::AudioEngine::getInstance().clearCalls();
        // The button under test goes first; the two taps after it repeat it and try the other one,
        // and neither may add a hand-over.
        tap(button(p.get(), c.tag));
        tap(button(p.get(), GameLosePopUp::kTagRetry));
        tap(button(p.get(), GameLosePopUp::kTagClose));
        EXPECT_EQ(handed, std::vector<std::string>{c.handOver});
        EXPECT_EQ(played(PopUp::kSoundButton), 1);
        runFor(1);
        EXPECT_EQ(p->getParent(), nullptr);
    }
}

TEST_F(EndPopUpsTest, TheLosePopUpShowsTheMissionProgress) {
    // The game's own level table is loaded because the missions of levels 6 and 14 matter here. It
    // is shared state, hence the reset at the end.
    LevelDesign::loadTable(std::string(NOCTURNA_TEST_DATA) + "/../../assets/levels/levels.txt");
    // 12 webs with 5 left means 7 cleared, shown as 7/12.
    counters.websTotal = 12;
    counters.websLeft = 5;
    auto p = lost(6); // a web level
    auto* line = dynamic_cast<engine::Label*>(p->getChildByTag(GameLosePopUp::kTagMission));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getString(), "Webs: 7/12");
    p->removingPopUp();

    int drawnBy = 0;
    // The hooks in use are copied and only one is replaced, so the rest of the level screen keeps
    // working.
    LevelScreenHooks h = game()->levelScreen();
    h.getLevelStatistic = [&](PopUp*, int mission, const std::array<float, 3>&, const std::array<float, 3>&, float y,
                              float size) {
        drawnBy = mission;
        EXPECT_FLOAT_EQ(y, 0.72f);
        EXPECT_FLOAT_EQ(size, 30);
    };
    game()->setGameLayer(layer, h);
    lost(14); // potions: the level screen draws the icons
    // This also proves that the hook ran: without a call the value would still be 0, and the two
    // expectations inside would never have been checked.
    EXPECT_EQ(drawnBy, 3);
    LevelDesign::resetTable();
}

TEST_F(EndPopUpsTest, TheWitchComesInAndLeavesWithThePopUp) {
    // Counts direct children of the layer only. The witch stands beside the popup rather than
    // inside it, so closing the popup has to take her away as well.
    auto witches = [this] {
        int n = 0;
        for (const auto& child : layer->getChildren())
            if (auto* s = dynamic_cast<engine::Sprite*>(child.get()); s && s->getSpriteFrameName() == "WitchWin.png") ++n;
        return n;
    };
    auto p = won(3, 1);
    EXPECT_EQ(witches(), 1);
    tap(button(p.get(), GameWinPopUp::kTagClose));
    runFor(0.6);
    EXPECT_EQ(witches(), 0);
    EXPECT_EQ(p->getParent(), nullptr);
}

TEST_F(EndPopUpsTest, CongratulationsFireworksStopWhenItCloses) {
    auto p = Congratulations::create();
    layer->addChild(p, 20);
    runFor(5);
    const int shown = p->fireworksShown();
    EXPECT_GE(shown, 3);
    p->closePopUp(PopUp::CloseUp);
    runFor(5);
    // One more is allowed for a firework already on its way when the popup closes.
    EXPECT_LE(p->fireworksShown(), shown + 1);
    // The colour is random, so 200 draws are checked: at least one channel must be above 170, and
    // none may reach 255.
    for (int i = 0; i < 200; ++i) {
        const engine::Color3B c = Congratulations::randomBrightColor();
        EXPECT_TRUE(c.r > 170 || c.g > 170 || c.b > 170);
        EXPECT_LT(std::max({c.r, c.g, c.b}), 255);
    }
}

// The settings strip on the play screen (sound, music, help, home) and the
// way out of a long end-of-level bonus.

#include "GameLayerWorld.h"

#include "engine/graphics/Menu.h"
#include "game/ui/Settings.h"

class GameLayerSettingsTest : public GameLayerWorld {
protected:
    Settings* openStrip() {
        Settings* s = layer->getSettings();
        if (!s) return nullptr;
        s->openSettings();
        clock().fastForwardFor(0.2);
        return s;
    }
    // A move that lines up three, played to its end.
    bool playAMove() {
        int x = -1, y = -1;
        if (!findSwap(true, x, y)) return false;
        dragRight(x, y);
        return settle();
    }
    // The web level out of moves with three fires on the board: with its
    // webs gone and the target reached it is won, with webs left it is not.
    void enterTheBonus(bool won) {
        clock().fastForwardFor(1.5);
        for (int x : {2, 4, 6}) {
            Orb& fire = board().orbAt(x, 5);
            fire.type = OrbType::MagicFire;
            fire.reloadSprite();
        }
        board().websLeft = won ? 0 : 5;
        game()->session().score = won ? LevelDesign::getTargetScore(kWebLevel) : 0;
        game()->session().movesLeft = 0;
        board().locked = true;
        layer->checkGameSituation();
    }
};

TEST_F(GameLayerSettingsTest, TheStripSwitchesSoundAndMusicAndItsHelpHoldsTheLevel) {
    ASSERT_TRUE(start(kTimeLevel));
    clock().fastForwardFor(1.5);
    Settings* s = openStrip();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->isFullyOpen());
    ASSERT_NE(s->getStripMenu()->getChildByTag(Settings::kTagHome), nullptr);
    s->setSound();
    s->setMusic();
    EXPECT_FALSE(save()->getSoundState());
    EXPECT_FALSE(save()->getMusicState());

    // The help holds the level: the clock stops and the back key waits.
    touch().touchBegan(0, {400, 600}); // the strip takes the touch and goes away
    touch().touchEnded(0, {400, 600});
    clock().fastForwardFor(0.2);
    s = openStrip();
    ASSERT_TRUE(s->isFullyOpen());
    s->openTutorialFromRight();
    clock().fastForwardFor(0.5);
    EXPECT_TRUE(layer->isHelpShown());
    EXPECT_TRUE(layer->isPaused());
    EXPECT_TRUE(layer->onBackKey());
    EXPECT_FALSE(hasChild(GameLayer::kTagQuitPopUp));
    // The pages still turn while the level waits.
    s->nextPageHelp();
    clock().fastForwardFor(1);
    EXPECT_EQ(s->getHelpPage(), 1);
    EXPECT_NE(s->getHelpPopUp(), nullptr);
    EXPECT_FALSE(s->isHelpBusy());
    s->resetHelp();
    clock().fastForwardFor(1);
    EXPECT_FALSE(layer->isHelpShown());
    EXPECT_FALSE(layer->isPaused());
}

TEST_F(GameLayerSettingsTest, HomeAsksAndLeavesForFreeBeforeTheFirstMove) {
    ASSERT_TRUE(start(kScoreLevel));
    clock().fastForwardFor(1.5);
    ASSERT_TRUE(playAMove());
    Settings* s = openStrip();
    ASSERT_NE(s, nullptr);
    s->backMainScene();
    EXPECT_TRUE(hasChild(GameLayer::kTagQuitPopUp));
    EXPECT_FALSE(s->isOpen()) << "the strip goes away so the popup takes the touches";
    EXPECT_FALSE(s->isVisible());

    const int lives = save()->getLives();
    start(kScoreLevel);
    clock().fastForwardFor(1.5);
    s = openStrip();
    ASSERT_NE(s, nullptr);
    s->backMainScene();
    ASSERT_TRUE(hasChild(GameLayer::kTagQuitPopUp)) << "it asks before the first move too";
    layer->closeQuitGamePopUp();
    clock().fastForwardFor(2.0);
    EXPECT_EQ(game()->currentScene, SceneWorldMap);
    EXPECT_EQ(save()->getLives(), lives);
}

TEST_F(GameLayerSettingsTest, ABoosterModeBlocksTheStrip) {
    save()->setValueBroomPack(1);
    ASSERT_TRUE(start(kScoreLevel));
    clock().fastForwardFor(1.5);
    Settings* s = openStrip();
    ASSERT_TRUE(s && s->isOpen());
    layer->useBroom();
    ASSERT_TRUE(layer->isBroomMode());
    clock().fastForwardFor(0.2);
    EXPECT_TRUE(s->isBlocked());
    EXPECT_FALSE(s->isOpen()) << "the strip goes away with the block";
    s->openSettings();
    EXPECT_FALSE(s->isOpen());
    layer->useBroom(); // off again
    EXPECT_FALSE(s->isBlocked());
    s->openSettings();
    EXPECT_TRUE(s->isOpen());
}

// The back key and the home button cut a bonus short once the level is won:
// the score reached stays, the win is handed over at once. Before the win
// is earned the bonus runs on to decide it.
TEST_F(GameLayerSettingsTest, TheBonusIsCutShortOnlyOnceTheLevelIsWon) {
    struct Case {
        const char* what;
        bool won, home;
    } cases[] = {
        {"won, back key", true, false},
        {"won, home button", true, true},
        {"not yet won, back key", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(start(kWebLevel));
        Settings* s = nullptr;
        if (c.home) {
            clock().fastForwardFor(1.5);
            s = openStrip();
            ASSERT_TRUE(s && s->isFullyOpen());
        }
        enterTheBonus(c.won);
        ASSERT_TRUE(layer->isBonusRunning());
        clock().fastForwardFor(0.5);
        const int reached = game()->score();
        if (c.home) s->backMainScene();
        else layer->onBackKey();
        EXPECT_EQ(layer->isBonusRunning(), !c.won);
        if (c.won) {
            EXPECT_EQ(game()->score(), reached);
            EXPECT_GE(save()->getStars(kWebLevel - 1), 1);
            EXPECT_EQ(save()->getHighScore(kWebLevel - 1), reached);
            clock().runUntilIdle(30);
            EXPECT_TRUE(layer->isGameWinPopUpOpen());
            EXPECT_EQ(game()->score(), reached) << "nothing scores after the cut";
        } else {
            clock().runUntilIdle(60);
            EXPECT_FALSE(layer->isBonusRunning());
            EXPECT_GT(game()->score(), reached) << "the bonus ran to its end";
        }
    }
}

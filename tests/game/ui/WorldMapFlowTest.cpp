// The loop a player goes round with the real map and the real play screen:
// loading opens the world of the last unlocked level, a level button opens
// the level start popup, Play opens the level, the win or lose popup leads
// back to the map, and a first win reveals the next level and offers it.

#include "game/ui/WorldMapTest.h"

#include "game/bridge/NativeTargets.h"
#include "game/level/GameLayer.h"
#include "game/start/GameApp.h"
#include "game/start/Loading.h"
#include "game/start/NativeWiring.h"
#include "game/ui/GameLosePopUp.h"
#include "game/ui/GameWinPopUp.h"
#include "game/ui/LevelPopUp.h"
#include "game/ui/RatingPopUp.h"
#include "game/ui/WorldMap1.h"
#include "game/ui/WorldMap2.h"

namespace {

class WorldMapFlowTest : public WorldMapWorld {
protected:
    void SetUp() override {
        WorldMapWorld::SetUp();
        GameApp::installScenes(); // the real map and play screen
    }
    template <class T> static T* levelPopUp(int tag) {
        auto* level = GameManager::GetInstance()->getGameLayer();
        return level ? dynamic_cast<T*>(level->getChildByTag(tag)) : nullptr;
    }
    // From the map: the level's button, then Play.
    void playFromMap(int level) {
        tapOnMap(button(level));
        runFor(0.7);
        auto* p = mapPopUp<LevelPopUp>(WorldMap::kTagLevelPopUp);
        ASSERT_NE(p, nullptr);
        tap(menuItem(p, LevelPopUp::kTagPlay));
        runFor(2); // the fade, and the life taken a second in
    }
};

} // namespace

TEST_F(WorldMapFlowTest, LoadingOpensTheWorldOfTheLastUnlockedLevel) {
    struct Case {
        int completed;
        int world;
    };
    for (const Case& c : {Case{0, 1}, Case{104, 1}, Case{105, 2}, Case{120, 2}}) {
        SCOPED_TRACE(c.completed);
        completeLevels(c.completed);
        game()->currentScene = SceneLoading;
        engine::Director::getInstance().replaceScene(Loading::scene());
        runFor(2);
        ASSERT_TRUE(game()->inWorldMap());
        EXPECT_EQ(game()->currentWorld, c.world);
        if (c.world == 1) EXPECT_NE(dynamic_cast<WorldMap1*>(map()), nullptr);
        else EXPECT_NE(dynamic_cast<WorldMap2*>(map()), nullptr);
    }
}

TEST_F(WorldMapFlowTest, AFirstWinLeadsBackToTheMapWhichRevealsAndOffersTheNextLevel) {
    openMap();
    playFromMap(1);
    ASSERT_TRUE(game()->inGameLayer());
    EXPECT_EQ(game()->currentLevel, 1);
    EXPECT_EQ(save()->getLives(), 4);

    game()->addScore(kTarget * 2);
    game()->gameWin();
    runFor(5);
    auto* win = levelPopUp<GameWinPopUp>(GameLayer::kTagWinPopUp);
    ASSERT_NE(win, nullptr);
    tap(win->getMenu()->getChildByTag(GameWinPopUp::kTagNextLevel));
    runFor(2);
    ASSERT_TRUE(game()->inWorldMap());
    EXPECT_EQ(game()->currentLevel, 2);
    EXPECT_EQ(map()->getUnlockingLevel(), 2);
    EXPECT_EQ(map()->getContainer()->getChildByTag(WorldMap::kTagWizardHand), nullptr);
    EXPECT_EQ(map()->getLevelStars(1).size(), 3u);
    runFor(4);
    auto* offer = mapPopUp<LevelPopUp>(WorldMap::kTagLevelPopUp);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->getLevel(), 2);
}

TEST_F(WorldMapFlowTest, ALossLeadsBackToTheMapWithALifeLess) {
    completeLevels(2);
    openMap();
    playFromMap(3);
    ASSERT_TRUE(game()->inGameLayer());
    game()->levelOver = true;
    game()->gameLose();
    runFor(2);
    auto* lose = levelPopUp<GameLosePopUp>(GameLayer::kTagLosePopUp);
    ASSERT_NE(lose, nullptr);
    tap(lose->getMenu()->getChildByTag(GameLosePopUp::kTagClose));
    runFor(2);
    EXPECT_TRUE(game()->inWorldMap());
    EXPECT_EQ(save()->getLives(), 4);
    EXPECT_EQ(map()->getUnlockingLevel(), -1);
    EXPECT_TRUE(button(3)->isVisible());
    EXPECT_FALSE(button(4)->isVisible());
}

// The Android side's "reload the world map", once the game's handlers are
// in: the running map is built again.
TEST_F(WorldMapFlowTest, TheAndroidSidesReloadBuildsTheRunningMapAgain) {
    NativeWiring::install();
    completeLevels(3, 2);
    WorldMap* before = openMap();
    ASSERT_NE(before, nullptr);
    NativeTargets::screens().reloadWorldMap();
    runFor(1);
    ASSERT_NE(map(), nullptr);
    EXPECT_NE(map(), before);
    EXPECT_TRUE(game()->inWorldMap());
    NativeTargets::setScreens(nullptr);
    WorldMap::setServices({});
    RatingPopUp::setSwitchesSource(nullptr);
}

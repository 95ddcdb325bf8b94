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
#include "game/ui/Settings.h"
#include "game/ui/WorldMap1.h"
#include "game/ui/WorldMap2.h"

#include <functional>
#include <vector>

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
    game()->session().levelOver = true;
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

// The back key closes the topmost dialog and offers to quit only from the
// bare map: one row per screen and what lies open on it.
TEST_F(WorldMapFlowTest, TheBackKeyClosesTheTopmostDialogAndQuitsOnlyFromTheBareMap) {
    struct Case {
        const char* what;
        std::function<void()> open;
        std::function<void()> expectAfterKey;
    };
    auto quitOffered = [] {
        int quits = 0;
        for (const auto& c : map()->getChildren()) quits += c->getTag() == WorldMap::kTagQuitPopUp ? 1 : 0;
        return quits;
    };
    const std::vector<Case> cases{
        {"the bare map", [] {},
         [&] { EXPECT_EQ(quitOffered(), 1); }},
        {"the map's quit dialog",
         [] {
             map()->showQuitPopUp();
             runFor(0.5);
         },
         [&] {
             EXPECT_EQ(quitOffered(), 0);
             EXPECT_FALSE(engine::Director::getInstance().hasEnded());
         }},
        {"the level popup on the map",
         [] {
             tapOnMap(button(1));
             runFor(0.7);
             ASSERT_NE(mapPopUp(WorldMap::kTagLevelPopUp), nullptr);
         },
         [&] {
             EXPECT_EQ(mapPopUp(WorldMap::kTagLevelPopUp), nullptr);
             EXPECT_EQ(quitOffered(), 0);
         }},
        {"the world selector",
         [] {
             map()->showSelectWorldPopUp();
             runFor(0.7);
             ASSERT_NE(mapPopUp(WorldMap::kTagSelectWorldPopUp), nullptr);
         },
         [&] {
             EXPECT_EQ(mapPopUp(WorldMap::kTagSelectWorldPopUp), nullptr);
             EXPECT_EQ(quitOffered(), 0);
         }},
        {"the settings strip",
         [] {
             runFor(0.6);
             map()->getSettings()->openSettings();
             runFor(0.3);
         },
         [&] {
             EXPECT_FALSE(map()->getSettings()->isOpen());
             EXPECT_EQ(quitOffered(), 0);
         }},
        {"the settings popup over the strip",
         [] {
             runFor(0.6);
             map()->getSettings()->openSettings();
             runFor(0.3);
             map()->getSettings()->openConfigurations();
             runFor(0.7);
             ASSERT_NE(map()->getSettings()->getConfigPopUp(), nullptr);
         },
         [&] {
             EXPECT_EQ(map()->getSettings()->getConfigPopUp(), nullptr);
             EXPECT_EQ(quitOffered(), 0); // none hidden behind it either
             EXPECT_TRUE(map()->getSettings()->isOpen());
         }},
        {"a level after a move",
         [this] {
             playFromMap(1);
             game()->session().movesLeft -= 1;
         },
         [] { EXPECT_NE(levelPopUp<PopUp>(GameLayer::kTagQuitPopUp), nullptr); }},
        {"the level's quit dialog",
         [this] {
             playFromMap(1);
             game()->session().movesLeft -= 1;
             backKey();
             runFor(0.7);
             ASSERT_NE(levelPopUp<PopUp>(GameLayer::kTagQuitPopUp), nullptr);
         },
         [] {
             // Play On: the level goes on, nothing lost.
             EXPECT_EQ(levelPopUp<PopUp>(GameLayer::kTagQuitPopUp), nullptr);
             EXPECT_EQ(levelPopUp<PopUp>(GameLayer::kTagLosePopUp), nullptr);
             EXPECT_TRUE(game()->inGameLayer());
             EXPECT_FALSE(game()->levelLost());
         }},
        {"the win popup",
         [this] {
             playFromMap(1);
             game()->addScore(kTarget * 2);
             game()->gameWin();
             runFor(5);
             ASSERT_NE(levelPopUp<GameWinPopUp>(GameLayer::kTagWinPopUp), nullptr);
         },
         [] { EXPECT_TRUE(game()->inWorldMap()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Director::getInstance().resume();
        openMap();
        c.open();
        if (HasFatalFailure()) return;
        backKey();
        runFor(2.5);
        c.expectAfterKey();
        // One more press on the bare map offers to quit, once.
        if (game()->inWorldMap() && !map()->anyPopUpOpen()) {
            backKey();
            backKey(); // the second closes the offer again
            runFor(0.5);
            EXPECT_EQ(quitOffered(), 0);
        }
    }
}

// A window resized on the map lays the map out again for its new shape; in
// a level the board keeps its layout (fitted into the window) until the
// level ends, and the map after it takes the new shape.
TEST_F(WorldMapFlowTest, AResizedWindowLaysOutTheMapAgainAndALevelAfterItEnds) {
    auto& d = engine::Director::getInstance();
    d.setFrameSize({720, 1280});
    setScreenGlobals(chooseResolutionClass(768, 1024), 768, 1365);
    d.setResizeHandler([](engine::Size v) {
        GameApp::getInstance().windowResized(static_cast<int>(v.width), static_cast<int>(v.height));
    });
    openMap();
    const WorldMap* before = map();
    d.resizeFrame({1280, 720}); // landscape: the design size between bars
    d.resizeFrame({1920, 1080}); // the same shape again: no second rebuild
    runFor(2);
    ASSERT_NE(map(), nullptr);
    EXPECT_NE(map(), before);
    EXPECT_EQ(screenH, 1024);
    EXPECT_NEAR(d.getLayoutSize().height, 1024, 0.01);
    EXPECT_NEAR(d.getRunningScene()->getContentSize().height, 1024, 0.01);

    playFromMap(1);
    ASSERT_TRUE(game()->inGameLayer());
    const engine::Node* level = game()->getGameLayer();
    d.resizeFrame({720, 1280}); // back to the tall phone during play
    runFor(2);
    EXPECT_EQ(game()->getGameLayer(), level); // the level goes on as it was
    EXPECT_EQ(screenH, 1024);
    EXPECT_NEAR(d.getLayoutSize().height, 1024, 0.01);
    game()->session().levelOver = true;
    game()->gameLose();
    runFor(2);
    auto* lose = levelPopUp<GameLosePopUp>(GameLayer::kTagLosePopUp);
    ASSERT_NE(lose, nullptr);
    tap(lose->getMenu()->getChildByTag(GameLosePopUp::kTagClose));
    runFor(2);
    ASSERT_TRUE(game()->inWorldMap());
    EXPECT_EQ(screenH, 1365);
    EXPECT_NEAR(d.getLayoutSize().height, 1365.333f, 0.01);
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

// The loop a player goes round: the map, a level, its end popup, and back.
// The real map and play screen run headless; the level is ended through the
// game manager as the play screen's end check would.

#include "game/flow/FlowWorld.h"

#include "engine/graphics/Menu.h"
#include "game/level/GameLayer.h"
#include "game/start/GameApp.h"
#include "game/ui/GameLosePopUp.h"
#include "game/ui/GameWinPopUp.h"
#include "game/ui/LevelSelectMap.h"

namespace {

class PlayLoopTest : public FlowWorld {
protected:
    void SetUp() override {
        FlowWorld::SetUp();
        GameApp::installScenes();
        // The loop runs on the plain level-select map (its buttons play at once).
        game()->setSceneBuilder(SceneWorldMap, [] { return LevelSelectMap::scene(); });
        save()->setValueLives(5);
        game()->currentScene = SceneLoading;
        game()->runSceneWithID(SceneWorldMap);
        runFor(1);
    }
    void TearDown() override {
        game()->setSceneBuilder(SceneWorldMap, nullptr);
        game()->setSceneBuilder(SceneGame, nullptr);
        FlowWorld::TearDown();
    }
    static engine::Node* mapButton(int level) {
        auto* map = GameManager::GetInstance()->getWorldMapLayer();
        if (!map) return nullptr;
        // The buttons sit in a menu inside the map's list.
        std::vector<engine::Node*> todo{map};
        while (!todo.empty()) {
            engine::Node* n = todo.back();
            todo.pop_back();
            if (n->getTag() == LevelSelectMap::kTagLevelBase + level && dynamic_cast<engine::MenuItem*>(n)) return n;
            for (const auto& c : n->getChildren()) todo.push_back(c.get());
        }
        return nullptr;
    }
    template <class T> static T* popUp(int tag) {
        auto* level = GameManager::GetInstance()->getGameLayer();
        return level ? dynamic_cast<T*>(level->getChildByTag(tag)) : nullptr;
    }
};

} // namespace

TEST_F(PlayLoopTest, AWonLevelLeadsThroughTheWinPopUpBackToTheMap) {
    ASSERT_TRUE(game()->inWorldMap());
    ASSERT_NE(mapButton(1), nullptr);
    EXPECT_EQ(mapButton(2), nullptr); // not open yet
    tap(mapButton(1));
    ASSERT_TRUE(game()->inGameLayer());
    runFor(2);
    EXPECT_EQ(save()->getLives(), 4); // playing costs a life

    game()->addScore(kTarget * 2);
    game()->gameWin();
    EXPECT_EQ(save()->getLives(), 5); // the win gives it back
    runFor(5);                        // the banner, then the popup
    auto* win = popUp<GameWinPopUp>(GameLayer::kTagWinPopUp);
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->starsShown(), 3);
    tap(win->getMenu()->getChildByTag(GameWinPopUp::kTagNextLevel));
    runFor(2);
    // A first win: the map shows the new level.
    EXPECT_TRUE(game()->inWorldMap());
    EXPECT_EQ(game()->currentLevel, 2);
    EXPECT_NE(mapButton(2), nullptr);
}

TEST_F(PlayLoopTest, ALostLevelLeadsThroughTheLosePopUpBackToTheMap) {
    tap(mapButton(1));
    ASSERT_TRUE(game()->inGameLayer());
    runFor(2);
    game()->session().levelOver = true;
    game()->gameLose();
    runFor(2);
    auto* lose = popUp<GameLosePopUp>(GameLayer::kTagLosePopUp);
    ASSERT_NE(lose, nullptr);
    tap(lose->getMenu()->getChildByTag(GameLosePopUp::kTagClose));
    runFor(2);
    EXPECT_TRUE(game()->inWorldMap());
    EXPECT_EQ(save()->getLives(), 4);
}

TEST_F(PlayLoopTest, WithoutLivesTheMapOffersNoLevel) {
    save()->setValueLives(0);
    store().setInt64("LifeClock", kNow - 60);
    tap(mapButton(1));
    EXPECT_TRUE(game()->inWorldMap());
    EXPECT_NE(game()->getWorldMapLayer()->getChildByTag(LevelSelectMap::kTagNoLivesPopUp), nullptr);
}

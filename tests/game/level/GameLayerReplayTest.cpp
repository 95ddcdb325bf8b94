// The play screen's replays: a level played is recorded (its actions at
// their game times, the random source where it stood) and kept; watching it
// plays it to the same end on a fresh play screen, a tap changing the speed
// 1x, 2x, 4x and the back key leaving, and costs the player nothing.

#include "GameLayerWorld.h"

#include "game/level/ReplayStore.h"

#include <gtest/gtest.h>

namespace {

class GameLayerReplay : public GameLayerWorld {
protected:
    // Frames with the frame-start hooks (a replay plays from there).
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance().stepFrame();
    }
    GameLayer* current() { return dynamic_cast<GameLayer*>(game()->getGameLayer()); }
};

TEST_F(GameLayerReplay, APlayedLevelIsKeptAndWatchingItEndsOnTheSameScoreAndBoardForFree) {
    ASSERT_TRUE(start(kWebLevel));
    ASSERT_TRUE(settle());
    std::vector<PlayerAction> swaps;
    for (int i = 0; i < 3; ++i) {
        int x = 0, y = 0;
        ASSERT_TRUE(findSwap(true, x, y));
        clock().fastForwardFor(0.5); // the player thinks
        dragRight(x, y);
        swaps.push_back(PlayerAction::swap(x, y, 1, 0));
        ASSERT_TRUE(settle());
    }
    const int score = game()->score();
    // Leaving through the quit popup ends the level: its replay is kept.
    layer->leaveLevel();
    layer->closeQuitGamePopUp();
    auto replay = layer->lastReplay();
    ASSERT_TRUE(replay);
    EXPECT_EQ(replay->outcome, Replay::Outcome::Left);
    EXPECT_EQ(replay->score, score);
    EXPECT_EQ(replay->level, kWebLevel);
    EXPECT_EQ(replay->record, LevelDesign::recordOf(kWebLevel));
    ASSERT_EQ(replay->entries.size(), swaps.size());
    for (size_t i = 0; i < swaps.size(); ++i) EXPECT_EQ(replay->entries[i].action, swaps[i]);
    EXPECT_LT(replay->entries[0].t, replay->entries[1].t);
    ASSERT_EQ(ReplayStore::list().size(), 1u);
    EXPECT_NE(layer->lastReplayFile().find("000001-level-20-left.replay"), std::string::npos) << layer->lastReplayFile();
    const LevelTable::Record colours = [&] {
        LevelTable::Record r{};
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) r[size_t(9 * y + x)] = board().orbAt(x, y).color;
        return r;
    }();
    clock().fastForwardFor(2);
    const int lives = save()->getLives();

    GameLayer::watch(replay);
    frames(120);
    GameLayer* watching = current();
    ASSERT_TRUE(watching);
    ASSERT_NE(watching, layer.get());
    ASSERT_TRUE(watching->isReplaying());
    // A tap: 2x, 4x, then 1x again; it plays no swap.
    const auto middle = engine::Vec2{384, 512};
    for (int want : {2, 4, 1, 2}) {
        touch().touchBegan(0, middle);
        touch().touchEnded(0, middle);
        EXPECT_EQ(watching->replaySpeed(), want);
        EXPECT_EQ(engine::Director::getInstance().speed(), want);
    }
    for (int i = 0; i < 3000 && !watching->isReplayOver(); ++i) frames(1);
    ASSERT_TRUE(watching->isReplayOver());
    EXPECT_EQ(watching->replayPlayed(), replay->entries.size());
    EXPECT_EQ(game()->score(), score);
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) EXPECT_EQ(watching->getBoard()->orbAt(x, y).color, colours[size_t(9 * y + x)]);
    EXPECT_EQ(engine::Director::getInstance().speed(), 1);
    // Back to the map; nothing was spent and nothing more kept.
    touch().backKey();
    frames(60);
    EXPECT_TRUE(game()->inWorldMap());
    EXPECT_EQ(save()->getLives(), lives);
    EXPECT_EQ(ReplayStore::list().size(), 1u);
    EXPECT_FALSE(LevelDesign::playsRecord(kWebLevel));
}

} // namespace

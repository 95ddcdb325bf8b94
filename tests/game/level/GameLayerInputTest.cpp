// Turning drags into swaps, and the timing of a swap that makes no run.

#include "GameLayerWorld.h"

#include "game/leveldata/Tutorial.h"

using engine::Director;
using engine::Vec2;

class GameLayerInputTest : public GameLayerWorld {};

TEST(GameLayerSwipeTest, ThresholdsAndDirectionOrder) {
    struct Case {
        Vec2 drag, dir;
    } cases[] = {
        {{31, 0}, {1, 0}},   {{-31, 0}, {-1, 0}}, {{0, 31}, {0, -1}}, {{0, -31}, {0, 1}},
        {{30, 30}, {0, 0}},  {{29, -29}, {0, 0}},
        {{31, 40}, {1, 0}},  // horizontal is tested first
        {{-35, -90}, {-1, 0}},
        {{10, -35}, {0, 1}}, // rows count downward
    };
    for (const Case& c : cases) {
        const Vec2 d = GameLayer::swipeDirection({100, 100}, Vec2{100, 100} + c.drag);
        EXPECT_EQ(d, c.dir) << c.drag.x << "," << c.drag.y;
    }
}

TEST_F(GameLayerInputTest, SwapWithoutRunUnlocksHalfASecondLaterAndCostsNothing) {
    ASSERT_TRUE(start(kScoreLevel));
    clock().fastForwardFor(1.5); // the board has slid in, the banner is up
    int sx = -1, sy = -1;
    for (int x = 0; x < 8 && sx < 0; ++x)
        for (int y = 0; y < 9 && sx < 0; ++y)
            if (!makesRun(x, y, 1, 0)) sx = x, sy = y;
    ASSERT_GE(sx, 0);
    const int moves = game()->movesLeft();
    auto& touch = Director::getInstance().getTouchDispatcher();
    touch.touchBegan(0, at(sx, sy));
    EXPECT_TRUE(layer->isOrbPicked());
    touch.touchMoved(0, at(sx, sy) + Vec2{31, 40});
    EXPECT_FALSE(layer->isOrbPicked());
    EXPECT_TRUE(board().locked);
    // Dragging on does not ask for a second swap.
    touch.touchMoved(0, at(sx, sy) + Vec2{31, -35});
    touch.touchEnded(0, at(sx, sy) + Vec2{31, -35});
    clock().fastForwardFor(0.45);
    EXPECT_TRUE(board().locked);
    clock().fastForwardFor(0.1);
    EXPECT_FALSE(board().locked);
    EXPECT_EQ(game()->movesLeft(), moves);
}

TEST_F(GameLayerInputTest, FirstTouchRemovesTheBannerAndStartsTheClock) {
    ASSERT_TRUE(start(kTimeLevel));
    EXPECT_FALSE(layer->isBannerRemoved());
    EXPECT_FALSE(layer->isTimerRunning());
    Director::getInstance().getTouchDispatcher().touchBegan(0, {5, 5});
    EXPECT_TRUE(layer->isBannerRemoved());
    EXPECT_TRUE(layer->isTimerRunning());
}

TEST_F(GameLayerInputTest, BoosterModesExcludeEachOther) {
    save()->setValueBroomPack(2);
    save()->setValueFreeMovePack(1);
    ASSERT_TRUE(start(kScoreLevel));
    clock().fastForwardFor(1.5);
    layer->useFreeMove();
    EXPECT_TRUE(layer->isFreeMoveMode());
    layer->useBroom(); // refused while the free move is on
    EXPECT_FALSE(layer->isBroomMode());
    layer->useFreeMove();
    EXPECT_FALSE(layer->isFreeMoveMode());
    layer->useBroom();
    EXPECT_TRUE(layer->isBroomMode());
    // The broom on a piece takes one broom and ends the mode.
    layer->consumeBroom(4, 4);
    EXPECT_FALSE(layer->isBroomMode());
    EXPECT_EQ(save()->record().broomPack, 1);
    EXPECT_EQ(save()->record().freeMovePack, 1);
}

// After the wizard-spell gift the next play of that level waits for the
// spell's lesson to take the board; while no lesson shows, the board must
// still take touches, or the level could never be played.
TEST_F(GameLayerInputTest, WithoutTheWizardLessonTheBoardStaysPlayable) {
    save()->setShowWizardTutorial(true);
    save()->setValueWizardSpellPack(2);
    game()->lastLostLevel = kScoreLevel;
    ASSERT_TRUE(start(kScoreLevel));
    clock().fastForwardFor(1.5);
    ASSERT_FALSE(Tutorial::showTutorial());
    touch().touchBegan(0, at(4, 4));
    EXPECT_TRUE(layer->isOrbPicked());
    touch().touchEnded(0, at(4, 4));
}

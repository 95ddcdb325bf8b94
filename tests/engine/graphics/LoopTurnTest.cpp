// The loop's turns for a host that owns the loop (the browser calls
// Director::runLoopTurn once a display frame): each turn runs the frames of
// game time owed since the last one, jumps over still frames to the next
// timer, shows a picture only when it changed, and stops with the game. The
// SDL backend runs on a stepped clock: the host's frames pass by sleeping,
// in no time and the same way every run.

#include "GraphicsSupport.h"

#include "engine/actions/Action.h"
#include "engine/core/Layer.h"
#include "engine/graphics/Sprite.h"

#include <vector>

namespace gfxtest {
namespace {

constexpr double kFrame = 1.0 / 60;

class LoopTurnTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        useSdl([](BackendConfig& c) {
            c.keepLastFrame = false;
            c.steppedClock = true;
        });
        writeSolid(path("dot.png"), 16, 16, {250, 250, 250, 255});
        background = LayerColor::create({20, 30, 40, 255});
        scene()->addChild(background);
    }
    Scheduler& clock() { return Director::getInstance().getScheduler(); }
    // `turns` turns, the host waiting `every` seconds before each; the
    // pictures presented meanwhile.
    int64_t turns(int turns, double every = kFrame) {
        Director& d = Director::getInstance();
        const int64_t before = d.framesPresented();
        for (int i = 0; i < turns; ++i) {
            d.getBackend()->sleepSeconds(every);
            EXPECT_TRUE(d.runLoopTurn()) << i;
        }
        return d.framesPresented() - before;
    }
    SpritePtr dot(Vec2 at) {
        auto s = Sprite::create("dot.png");
        s->setPosition(at);
        scene()->addChild(s);
        return s;
    }
    std::shared_ptr<LayerColor> background;
};

TEST_F(LoopTurnTest, EachTurnRunsTheFramesOwedAndAStillSceneIsShownOnce) {
    auto s = dot({50, 50});
    s->runAction(MoveBy::create(0.5, {60, 0}));
    const int64_t frame = clock().frame();
    // Half a second of moving: a picture every turn.
    EXPECT_EQ(turns(30), 30);
    EXPECT_NEAR(clock().frame() - frame, 30, 1);
    EXPECT_NEAR(s->getPosition().x, 110, 0.5);
    // Then nothing moves: a second of turns shows nothing new.
    turns(2);
    EXPECT_EQ(turns(60), 0);
    EXPECT_NEAR(clock().frame() - frame, 92, 1);
}

TEST_F(LoopTurnTest, TimersRunAtTheirGameTimesAndStillFramesAreJumped) {
    std::vector<double> calls;
    background->schedule([&](float) { calls.push_back(clock().now()); }, 0.5, "tick");
    const double start = clock().now();
    turns(120);
    ASSERT_EQ(calls.size(), 4u);
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_NEAR(calls[i] - start, 0.5 * static_cast<double>(i + 1), 1e-6) << i;
    // A host that calls rarely (a busy page): the owed frames all run, at
    // most a quarter of a second of them a turn.
    const int64_t frame = clock().frame();
    turns(4, 0.1);
    EXPECT_NEAR(clock().frame() - frame, 24, 1);
    const int64_t late = clock().frame();
    turns(1, 5.0);
    EXPECT_LE(clock().frame() - late, 16);
    EXPECT_GE(clock().frame() - late, 14);
}

TEST_F(LoopTurnTest, TheTurnsStopWithTheGame) {
    Director& d = Director::getInstance();
    turns(3);
    d.end();
    d.getBackend()->sleepSeconds(kFrame);
    const int64_t frame = clock().frame();
    EXPECT_FALSE(d.runLoopTurn());
    EXPECT_EQ(clock().frame(), frame);
}

} // namespace
} // namespace gfxtest

// The real-time loop rests while nothing moves: it presents a picture only
// when it changed (or input came), sleeps until input or the next timer, and
// the game clock still runs every callback at the game time it would have
// frame by frame. The SDL backend runs on a stepped clock here: seconds of
// the loop pass in no time and the same way every run.

#include "GraphicsSupport.h"

#include "engine/actions/Action.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/Layer.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/Sprite.h"

#include <functional>
#include <vector>

namespace gfxtest {
namespace {

constexpr int kSecond = 60; // frames

class IdleLoopTest : public GraphicsTest {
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

public:
    using GraphicsTest::scene;
    Scheduler& clock() { return Director::getInstance().getScheduler(); }
    // Runs the real-time loop for `frames` frames of game time; returns the
    // pictures presented meanwhile.
    int64_t run(int64_t frames) {
        Director& d = Director::getInstance();
        const int64_t before = d.framesPresented();
        d.mainLoop(frames);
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

TEST_F(IdleLoopTest, AStillSceneIsShownOnceAndTheLoopSleepsThroughTheSecond) {
    dot({100, 100});
    const int64_t rests = Director::getInstance().rests();
    const int64_t frame = clock().frame();
    EXPECT_EQ(run(kSecond), 1); // the first picture, then nothing new
    EXPECT_EQ(clock().frame() - frame, kSecond);
    EXPECT_GE(Director::getInstance().rests() - rests, 1);
    EXPECT_LE(Director::getInstance().rests() - rests, 2);
    // A second idle second shows nothing at all.
    EXPECT_EQ(run(kSecond), 0);
}

TEST_F(IdleLoopTest, TimersRunAtTheirGameTimesWhileTheLoopRests) {
    std::vector<double> calls;
    background->schedule([&](float) { calls.push_back(clock().now()); }, 0.5, "tick");
    const double start = clock().now();
    const int64_t rests = Director::getInstance().rests();
    EXPECT_EQ(run(2 * kSecond), 1); // the timer changes nothing on screen
    ASSERT_EQ(calls.size(), 4u);
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_NEAR(calls[i] - start, 0.5 * static_cast<double>(i + 1), 1e-6) << i;
    // One sleep per timer, not one per frame.
    EXPECT_GE(Director::getInstance().rests() - rests, 4);
    EXPECT_LE(Director::getInstance().rests() - rests, 6);
}

TEST_F(IdleLoopTest, WhatMovesOnScreenIsShownEveryFrameAndNothingElseIs) {
    struct Case {
        const char* name;
        std::function<void(IdleLoopTest&)> make;
        int64_t least, most; // pictures over one second
    };
    const Case cases[] = {
        {"an action on screen", [](IdleLoopTest& t) { t.dot({50, 100})->runAction(MoveBy::create(2.0, {100, 0})); },
         kSecond - 2, kSecond + 1},
        {"an action off screen", [](IdleLoopTest& t) { t.dot({500, 100})->runAction(MoveBy::create(2.0, {100, 0})); }, 1, 1},
        {"a timer that changes the picture every quarter second",
         [](IdleLoopTest& t) {
             auto layer = t.background;
             t.background->schedule([layer](float) { layer->setColor({static_cast<uint8_t>(layer->getColor().r + 40), 0, 0}); },
                                    0.25, "blink");
         },
         5, 5},
        {"particles",
         [](IdleLoopTest& t) {
             auto p = ParticleSystem::create(50);
             p->setTexture("dot.png");
             p->setEmissionRate(30);
             p->setLife(0.5f);
             p->setStartSize(6);
             p->setPosition({100, 100});
             t.scene()->addChild(p);
         },
         kSecond - 2, kSecond + 1},
        {"a fade to the next scene",
         [](IdleLoopTest&) { Director::getInstance().replaceScene(Scene::create(), 0.5); }, kSecond / 2 - 2, kSecond / 2 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Director::reset();
        scene_ = nullptr;
        background = LayerColor::create({20, 30, 40, 255});
        scene()->addChild(background);
        c.make(*this);
        const int64_t shown = run(kSecond);
        EXPECT_GE(shown, c.least);
        EXPECT_LE(shown, c.most);
    }
}

TEST_F(IdleLoopTest, AnActionOffScreenStillEndsOnTime) {
    auto s = dot({500, 100});
    s->runAction(MoveBy::create(0.5, {100, 0}));
    EXPECT_EQ(run(kSecond), 1);
    EXPECT_FLOAT_EQ(s->getPositionX(), 600);
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
}

TEST_F(IdleLoopTest, InputWakesTheRestingLoopAndIsShownAtOnce) {
    std::vector<double> touches;
    auto target = dot({100, 100});
    target->setContentSize({kW, kH});
    Director& d = Director::getInstance();
    TouchListener l;
    l.onBegan = [&](const Touch&) {
        touches.push_back(clock().now());
        return true;
    };
    d.getTouchDispatcher().addListener(target.get(), l);
    // Nothing is due for ten seconds; the press comes at half a second,
    // through the window system's queue.
    background->scheduleOnce([](float) {}, 10.0, "far");
    const double start = clock().now();
    bool pressed = false;
    d.addFrameStartHook(
        [&] {
            if (!pressed && clock().now() - start >= 0.5) pressed = sdlQueueMouseButton(true, 100, 100);
        },
        Director::HookWaking::Polls);
    const int64_t rests = d.rests();
    EXPECT_EQ(run(kSecond), 2); // the first picture, and one for the press
    ASSERT_TRUE(pressed);
    ASSERT_EQ(touches.size(), 1u);
    EXPECT_LE(touches[0] - start, 0.5 + Director::kHookPollSeconds + 1.0 / kSecond);
    // A frame-start hook that polls: the loop looks at it a few times a
    // second while it rests.
    EXPECT_GE(d.rests() - rests, static_cast<int64_t>(0.9 / Director::kHookPollSeconds));
}

TEST_F(IdleLoopTest, AWindowShownAgainGetsItsPictureAgain) {
    dot({100, 100});
    EXPECT_EQ(run(kSecond), 1);
    Director& d = Director::getInstance();
    const double start = clock().now();
    bool exposed = false;
    d.addFrameStartHook(
        [&] {
            if (!exposed && clock().now() - start >= 0.5) {
                exposed = true;
                d.onFrameExposed(); // as the backend reports it
            }
        },
        Director::HookWaking::Polls);
    EXPECT_EQ(run(kSecond), 1);
    EXPECT_TRUE(exposed);
}

TEST_F(IdleLoopTest, LockstepShowsEveryFrame) {
    dot({100, 100});
    Director::getInstance().setLockstep(true);
    EXPECT_EQ(run(kSecond), kSecond);
    Director::getInstance().setLockstep(false);
}

} // namespace
} // namespace gfxtest

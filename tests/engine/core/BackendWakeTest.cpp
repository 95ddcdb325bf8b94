// The SDL backend's wake-up (offscreen, on its stepped clock, where a wait
// that nothing ends advances the clock by all of it at once): a wake-up ends
// the next wait, from any thread, once however many came, and brings no
// input with it. And how long the director's loop rests with the frame-start
// hooks it has.

#include "OffscreenLoop.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace engine;

struct Heard : InputSink {
    std::vector<std::string> events;
    void onTouchBegan(int, Vec2) override { events.push_back("began"); }
    void onTouchMoved(int, Vec2) override { events.push_back("moved"); }
    void onTouchEnded(int, Vec2) override { events.push_back("ended"); }
    void onBackKey() override { events.push_back("back"); }
    void onQuitRequested() override { events.push_back("quit"); }
    void onEnterBackground() override { events.push_back("background"); }
    void onEnterForeground() override { events.push_back("foreground"); }
};

TEST(BackendWake, AWakeUpEndsTheNextWaitOnceFromAnyThread) {
    struct Case {
        const char* name;
        std::function<void(Backend&)> before; // what comes before the first wait
        bool firstWaitSleeps;
    };
    const Case cases[] = {
        {"nothing", [](Backend&) {}, true},
        {"a wake-up", [](Backend& b) { b.wake(); }, false},
        {"three wake-ups", [](Backend& b) { b.wake(), b.wake(), b.wake(); }, false},
        {"a wake-up from another thread", [](Backend& b) { std::thread([&b] { b.wake(); }).join(); }, false},
        {"a wake-up taken by the events' poll", [](Backend& b) {
             b.wake();
             Heard h;
             b.pollEvents(h);
         }, true},
    };
    std::string error;
    auto backend = createSdlBackend(offscreenLoopConfig(32, true), error);
    ASSERT_TRUE(backend) << error;
    Backend& b = *backend;
    Heard settle;
    b.pollEvents(settle); // what the window's start queued
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        k.before(b);
        const double start = b.seconds();
        b.waitForInput(2.0);
        EXPECT_DOUBLE_EQ(b.seconds() - start, k.firstWaitSleeps ? 2.0 : 0.0);
        // The poll takes what ended the wait, and it is no input.
        Heard heard;
        b.pollEvents(heard);
        EXPECT_TRUE(heard.events.empty());
        // Then nothing is left to end the next wait.
        const double again = b.seconds();
        b.waitForInput(2.0);
        EXPECT_DOUBLE_EQ(b.seconds() - again, 2.0);
    }
}

TEST(BackendWake, TheLoopRestsAsLongAsItsHooksLet) {
    using Waking = Director::HookWaking;
    struct Case {
        const char* name;
        std::vector<Waking> hooks;
        double restsPerSecond;
    };
    const Case cases[] = {
        {"no hook", {}, 1 / Director::kLongestRest},
        {"hooks that are woken", {Waking::OnWakeUp, Waking::OnWakeUp}, 1 / Director::kLongestRest},
        {"a hook that polls", {Waking::Polls}, 1 / Director::kHookPollSeconds},
        {"one that polls among others", {Waking::OnWakeUp, Waking::Polls}, 1 / Director::kHookPollSeconds},
    };
    constexpr int kSeconds = 5;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Director::reset();
        Director& d = Director::getInstance();
        std::string error;
        auto backend = createSdlBackend(offscreenLoopConfig(32, true), error);
        ASSERT_TRUE(backend) << error;
        d.setBackend(std::move(backend));
        d.setAnimationInterval(1.0 / 60);
        d.runWithScene(Scene::create());
        int64_t calls = 0;
        for (Waking w : k.hooks) d.addFrameStartHook([&calls] { ++calls; }, w);
        const int64_t rests = d.rests();
        d.mainLoop(kSeconds * 60);
        const double expected = k.restsPerSecond * kSeconds;
        EXPECT_GE(static_cast<double>(d.rests() - rests), expected - 1);
        EXPECT_LE(static_cast<double>(d.rests() - rests), expected + 2);
        if (!k.hooks.empty()) {
            EXPECT_GT(calls, 0);
        }
    }
    Director::reset();
    Director::getInstance().setBackend(nullptr);
}

} // namespace

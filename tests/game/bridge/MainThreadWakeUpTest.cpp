// Work handed to the main thread wakes the resting game loop: the real SDL
// backend (offscreen), the real queue with the game's own frame hook, work
// posted from real threads. The loop counts its rests and the rests a
// wake-up ended; a rest that ran out of time instead shows as the difference.

#include "OffscreenLoop.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "game/bridge/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

using engine::Director;

class MainThreadWakeUp : public ::testing::Test {
protected:
    void SetUp() override {
        Director::reset();
        MainThreadQueue::shared().clear();
        Director& d = Director::getInstance();
        d.setAnimationInterval(1.0 / 60.0);
        d.setPresentHook(nullptr);
        // As the game registers it.
        d.addFrameStartHook([] { MainThreadQueue::shared().drainForFrame(); });
    }
    void TearDown() override {
        MainThreadQueue::shared().clear();
        Director::getInstance().setPresentHook(nullptr);
        Director::reset();
        Director::getInstance().setBackend(nullptr);
    }
    void useSdl(bool steppedClock) { ASSERT_EQ(runOffscreenLoop(64, steppedClock), ""); }
    static engine::Scheduler& clock() { return Director::getInstance().getScheduler(); }
    // A timer far away: the loop at rest has nothing to wake it for a long time.
    static void farTimer(bool& fired) {
        static const char key = 0;
        clock().scheduleOnce([&fired](float) { fired = true; }, &key, 600.0, "far");
    }
};

// The producer's side of a hand-over: it posts the next item once the last
// one ran (told through a condition variable, as a thread waits for the
// game in earnest).
struct HandOver {
    std::mutex mutex;
    std::condition_variable changed;
    int ran = 0;
    void runOne() {
        std::lock_guard<std::mutex> lock(mutex);
        ++ran;
        changed.notify_all();
    }
    void waitFor(int n) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return ran >= n; });
    }
};

TEST_F(MainThreadWakeUp, WorkPostedWhileTheLoopRestsEndsTheRestAndRunsAtOnce) {
    useSdl(false);
    Director& d = Director::getInstance();
    bool farFired = false;
    farTimer(farFired);
    // The producer starts once the first picture is shown: the loop has
    // nothing else to do then but rest.
    HandOver shown;
    bool first = true;
    d.setPresentHook([&](int64_t) {
        if (first) shown.runOne();
        first = false;
    });
    std::thread::id ranOn;
    bool ran = false;
    std::thread producer([&] {
        shown.waitFor(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        MainThreadQueue::shared().post([&] {
            ran = true;
            ranOn = std::this_thread::get_id();
            Director::getInstance().end();
        });
    });
    const int64_t rests = d.rests(), wakeUps = d.wakeUps();
    d.mainLoop(); // until the work ends it
    producer.join();
    ASSERT_TRUE(ran);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(farFired);
    EXPECT_GE(d.wakeUps() - wakeUps, 1) << "the loop rested, and the post ended its rest";
    EXPECT_EQ(d.rests() - rests, d.wakeUps() - wakeUps) << "no rest ran out of time";
}

TEST_F(MainThreadWakeUp, APostRacingTheStartOfARestIsNeverLost) {
    useSdl(false);
    Director& d = Director::getInstance();
    bool farFired = false;
    farTimer(farFired);
    constexpr int kItems = 120;
    HandOver done;
    std::vector<int> order;
    // Each item comes a little after the last one ran: before, at or after
    // the moment the loop goes to sleep.
    std::thread producer([&] {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> pause(0, 1500);
        for (int i = 0; i < kItems; ++i) {
            done.waitFor(i);
            const int micros = pause(random);
            if (micros % 3 != 0) std::this_thread::sleep_for(std::chrono::microseconds(micros));
            MainThreadQueue::shared().post([&, i] {
                order.push_back(i);
                if (i == kItems - 1) Director::getInstance().end();
                done.runOne();
            });
        }
    });
    const int64_t rests = d.rests(), wakeUps = d.wakeUps();
    d.mainLoop();
    producer.join();
    ASSERT_EQ(order.size(), static_cast<size_t>(kItems));
    for (int i = 0; i < kItems; ++i) ASSERT_EQ(order[static_cast<size_t>(i)], i);
    EXPECT_FALSE(farFired);
    EXPECT_GE(d.wakeUps() - wakeUps, 1);
    EXPECT_EQ(d.rests() - rests, d.wakeUps() - wakeUps) << "a rest slept through a post until it ran out of time";
}

TEST_F(MainThreadWakeUp, PostsFromTheMainThreadRunInTheNextFrameEvenWhenTheLoopWouldRest) {
    useSdl(true);
    Director& d = Director::getInstance();
    bool farFired = false;
    farTimer(farFired);
    // A timer's callback hands work to the next frame, as the game's own
    // callbacks do; the loop rests right after it.
    static const char key = 0;
    double postedAt = -1, ranAt = -1;
    int64_t restsWhenPosted = -1, restsWhenRan = -1;
    clock().scheduleOnce(
        [&](float) {
            postedAt = clock().now();
            restsWhenPosted = d.rests();
            MainThreadQueue::shared().post([&] {
                ranAt = clock().now();
                restsWhenRan = d.rests();
            });
        },
        &key, 0.5, "hand-over");
    d.mainLoop(3 * 60);
    ASSERT_GE(postedAt, 0);
    ASSERT_GE(ranAt, 0) << "the work waited for a timer";
    EXPECT_NEAR(ranAt - postedAt, 0.0, 1.0 / 60 + 1e-6);
    EXPECT_EQ(restsWhenRan, restsWhenPosted) << "the loop slept before it ran the work";
    EXPECT_FALSE(farFired);
}

TEST_F(MainThreadWakeUp, DelayedWorkRunsAtItsGameTimeWhileTheLoopRests) {
    useSdl(true);
    Director& d = Director::getInstance();
    bool farFired = false;
    farTimer(farFired);
    const double delays[] = {1.0 / 60, 0.25, 1.5, 2.75};
    std::vector<double> ranAt(std::size(delays), -1);
    for (size_t i = 0; i < std::size(delays); ++i)
        MainThreadQueue::shared().post([&, i] { ranAt[i] = clock().now(); }, delays[i]);
    // The first frame sees them all.
    const double start = clock().now();
    const int64_t rests = d.rests();
    d.mainLoop(4 * 60);
    for (size_t i = 0; i < std::size(delays); ++i) {
        SCOPED_TRACE(delays[i]);
        // Where frame-by-frame stepping would run it: the first frame at
        // least the delay after the one that saw it.
        const double expected = std::ceil(delays[i] * 60 - 1e-6) / 60;
        EXPECT_NEAR(ranAt[i] - start, expected, 1e-6);
    }
    EXPECT_EQ(MainThreadQueue::shared().pending(), 0u);
    // A handful of rests, one for each item or second at most, not one per
    // frame or per tenth of a second.
    EXPECT_LE(d.rests() - rests, static_cast<int64_t>(std::size(delays)) + 4 + 1);
    EXPECT_FALSE(farFired);
}

} // namespace

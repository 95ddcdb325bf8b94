// The game clock: frame order, fast-forward against real frames, pausing
// and unscheduling from inside callbacks.

#include "engine/actions/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

Scheduler& clock() { return Director::getInstance().getScheduler(); }

struct Step {
    int node;
    double delay;   // DelayTime before the call
    double after;   // a second DelayTime between two calls
    bool viaTimer;  // a scheduleOnce instead of an action
};

// Builds the same little world of callbacks on several nodes, and returns
// the order of calls (with the frame each came in) for one way of running
// the clock.
std::vector<std::string> runScenario(const std::vector<Step>& steps, bool fastForward) {
    Director::reset();
    std::vector<NodePtr> nodes;
    for (int i = 0; i < 4; ++i) {
        nodes.push_back(Node::create());
        nodes.back()->markRunning(true);
    }
    std::vector<std::string> log;
    auto record = [&log](std::string what) {
        log.push_back(what + "@" + std::to_string(clock().frame()));
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        std::string id = std::to_string(i);
        Node* n = nodes[static_cast<size_t>(s.node)].get();
        if (s.viaTimer) {
            n->scheduleOnce([=](float) {
                record("t" + id);
                // A callback that starts more work: it must run from the next frame.
                n->runAction(Sequence::of(DelayTime::create(s.after), CallFunc::create([=] { record("t" + id + "+"); })));
            }, s.delay, "k" + id);
        } else {
            n->runAction(Sequence::of(DelayTime::create(s.delay), CallFunc::create([=] { record("a" + id); }),
                                      DelayTime::create(s.after), CallFunc::create([=] { record("a" + id + "'"); }),
                                      MoveBy::create(s.after, {1, 1})));
        }
    }
    if (fastForward) {
        clock().runUntilIdle(60);
    } else {
        for (int i = 0; i < 60 * 10; ++i) clock().tick();
    }
    return log;
}

TEST(Scheduler, FastForwardCallsEverythingInTheSameOrderAndFrameAsRealFrames) {
    const std::vector<Step> steps = {
        {0, 0.25, 0.15, false}, {1, 0.25, 0.0, false}, {2, 0.10, 0.5, true},  {3, 0.0, 0.0, false},
        {0, 1.0 / 60, 0.3, true}, {1, 0.333, 0.333, false}, {2, 0.25, 0.2, true}, {3, 2.5, 0.01, false},
        {2, 0.0, 0.0, true},     {1, 0.18 * 3, 0.18, false},
    };
    auto frames = runScenario(steps, false);
    auto jumped = runScenario(steps, true);
    EXPECT_EQ(frames.size(), 20u);
    EXPECT_EQ(frames, jumped);
}

TEST(Scheduler, IntervalRepeatAndDelay) {
    Director::reset();
    auto n = Node::create();
    n->markRunning(true);
    std::vector<int64_t> calls;
    n->schedule([&](float) { calls.push_back(clock().frame()); }, 0.5, 2, 1.0, "tick");
    clock().runUntilIdle(10);
    EXPECT_EQ(calls, (std::vector<int64_t>{60, 90, 120}));
    EXPECT_FALSE(n->isScheduled("tick"));
}

TEST(Scheduler, PausedTargetKeepsItsRemainingTime) {
    Director::reset();
    auto n = Node::create();
    n->markRunning(true);
    int64_t firedAt = -1;
    n->scheduleOnce([&](float) { firedAt = clock().frame(); }, 1.0, "once");
    clock().runFor(0.5);
    n->pause();
    clock().runFor(2.0);
    EXPECT_EQ(firedAt, -1);
    n->resume();
    clock().runUntilIdle(5);
    EXPECT_EQ(firedAt, 30 + 120 + 30);
}

TEST(Scheduler, UnschedulingFromInsideCallbacks) {
    Director::reset();
    auto a = Node::create();
    auto b = Node::create();
    a->markRunning(true);
    b->markRunning(true);
    int aCalls = 0, bCalls = 0;
    // a's repeating callback stops itself on its third call, and cancels b's
    // pending one-shot that is due in the same frame.
    a->schedule([&](float) {
        ++aCalls;
        if (aCalls == 3) {
            a->unschedule("a");
            b->unschedule("b");
        }
    }, 0.1, "a");
    b->scheduleOnce([&](float) { ++bCalls; }, 0.3, "b");
    clock().runUntilIdle(5);
    clock().fastForwardFor(1);
    EXPECT_EQ(aCalls, 3);
    EXPECT_EQ(bCalls, 0);
}

TEST(Scheduler, UpdatesRunFirstByPriorityAndForceFrameSteps) {
    Director::reset();
    std::vector<std::string> order;
    auto lo = Node::create(), hi = Node::create();
    lo->markRunning(true);
    hi->markRunning(true);
    clock().scheduleUpdate(hi.get(), 5, false, [&](float) { order.push_back("hi"); });
    clock().scheduleUpdate(lo.get(), -5, false, [&](float) { order.push_back("lo"); });
    lo->scheduleOnce([&](float) { order.push_back("timer"); }, 0, "t");
    clock().tick();
    clock().tick();
    EXPECT_EQ(order, (std::vector<std::string>{"lo", "hi", "timer", "lo", "hi"}));
    EXPECT_NEAR(clock().timeToNextEvent(), clock().frameInterval(), 1e-9);
}

TEST(Scheduler, DestroyedNodesLeaveNothingBehind) {
    Director::reset();
    int calls = 0;
    {
        auto n = Node::create();
        n->markRunning(true);
        n->scheduleOnce([&](float) { ++calls; }, 0.5, "x");
        n->runAction(Sequence::of(DelayTime::create(0.5), CallFunc::create([&] { ++calls; })));
    }
    EXPECT_FALSE(clock().hasFiniteWork());
    clock().runFor(1);
    EXPECT_EQ(calls, 0);
}

} // namespace

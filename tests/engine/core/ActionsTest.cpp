// Interval actions, composites and the game's easing curves.

#include "engine/actions/Action.h"
#include "engine/actions/Ease.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Runs actions on a bare node, without a scene, and moves time by hand through the Director's
// scheduler. A test starts an action, advances the clock by a known amount, then reads the node or
// a log that callbacks filled. SetUp resets the Director first, so that the node and its actions
// begin under a fresh one, and marks the node running, without which its actions would wait.
// clock() looks the scheduler up on each call because tests may reset the Director midway. The
// easing tests need neither node nor clock: they ask a curve for its value at a given fraction of
// the time.
class ActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::reset();
        node = Node::create();
        node->markRunning(true);
    }
    Scheduler& clock() { return Director::getInstance().getScheduler(); }
    NodePtr node;
};

// One row of the table below. The action comes from a factory so that it is created only after the
// Director has been reset for its row, and read boils the node's state down to the one number
// compared. The actions must last one second, since the loop steps by half a second twice.
struct IntervalCase {
    const char* name;
    std::function<FiniteActionPtr()> make;
    std::function<void(Node&)> setUp;
    std::function<float(const Node&)> read;
    float atStart, atHalf, atEnd;
};

TEST_F(ActionsTest, IntervalActionsAtStartHalfAndEnd) {
    // RotateTo goes from 10 to 350 by turning -20 degrees, so it passes 0 and ends at -10, not at
    // 350. BezierBy's x at half time is 3/8 of 100 plus 1/8 of 100, which is 50.
    const std::vector<IntervalCase> cases = {
        {"MoveTo", [] { return MoveTo::create(1.0, {100, 0}); }, [](Node& n) { n.setPosition(0, 0); },
         [](const Node& n) { return n.getPositionX(); }, 0, 50, 100},
        {"MoveBy", [] { return MoveBy::create(1.0, {0, -60}); }, [](Node& n) { n.setPosition(0, 60); },
         [](const Node& n) { return n.getPositionY(); }, 60, 30, 0},
        {"ScaleTo", [] { return ScaleTo::create(1.0, 3.0f); }, [](Node& n) { n.setScale(1); },
         [](const Node& n) { return n.getScaleX(); }, 1, 2, 3},
        {"ScaleBy", [] { return ScaleBy::create(1.0, 0.5f); }, [](Node& n) { n.setScale(2); },
         [](const Node& n) { return n.getScaleY(); }, 2, 1.5f, 1},
        {"RotateBy", [] { return RotateBy::create(1.0, 1080); }, [](Node& n) { n.setRotation(0); },
         [](const Node& n) { return n.getRotation(); }, 0, 540, 1080},
        {"RotateTo takes the short way", [] { return RotateTo::create(1.0, 350); }, [](Node& n) { n.setRotation(10); },
         [](const Node& n) { return n.getRotation(); }, 10, 0, -10},
        {"FadeOut", [] { return FadeOut::create(1.0); }, [](Node& n) { n.setOpacity(255); },
         [](const Node& n) { return static_cast<float>(n.getOpacity()); }, 255, 128, 0},
        {"TintTo", [] { return TintTo::create(1.0, {0, 100, 200}); }, [](Node& n) { n.setColor({200, 100, 0}); },
         [](const Node& n) { return static_cast<float>(n.getColor().r); }, 200, 100, 0},
        {"JumpBy lands and peaks", [] { return JumpBy::create(1.0, {0, 0}, 40, 1); }, [](Node& n) { n.setPosition(0, 0); },
         [](const Node& n) { return n.getPositionY(); }, 0, 40, 0},
        {"BezierBy ends at its end point", [] { return BezierBy::create(1.0, {{0, 100}, {100, 100}, {100, 0}}); },
         [](Node& n) { n.setPosition(0, 0); }, [](const Node& n) { return n.getPositionX(); }, 0, 50, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Director::reset();
        node = Node::create();
        node->markRunning(true);
        c.setUp(*node);
        node->runAction(c.make());
        // Read before the clock moves: starting an action must not make the node jump.
        EXPECT_NEAR(c.read(*node), c.atStart, 0.6f);
        clock().fastForwardFor(0.5);
        // The tolerance lets whole-number opacity stand for 127.5, yet is too tight for 127 to
        // pass as 128.
        EXPECT_NEAR(c.read(*node), c.atHalf, 0.6f);
        clock().fastForwardFor(0.5);
        EXPECT_NEAR(c.read(*node), c.atEnd, 0.6f);
        // A finished action must leave the node by itself, or the node would never count as idle.
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionsTest, SequenceRunsInOrderAndSpawnTogether) {
    std::vector<std::string> log;
    // The name is captured by value because the callback runs long after mark has returned.
    auto mark = [&](std::string s) { return CallFunc::create([&log, s] { log.push_back(s); }); };
    // The timeline: a at 0, b at 0.5, the spawned marks at 0.7 and 0.9, and c at 0.9, once the
    // longer branch is done. The checks fall at 0.4, 0.6 and 1.6 seconds, clear of those moments.
    node->runAction(Sequence::of(mark("a"), DelayTime::create(0.5), mark("b"),
                                 Spawn::of(Sequence::of(DelayTime::create(0.2), mark("spawn-short")),
                                           Sequence::of(DelayTime::create(0.4), mark("spawn-long"))),
                                 mark("c")));
    clock().runFor(0.4);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    clock().runFor(0.2);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    clock().runFor(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "spawn-short", "spawn-long", "c"}));
}

TEST_F(ActionsTest, RepeatCallsEachIterationAndRepeatForeverNeverEnds) {
    int repeats = 0, forever = 0;
    node->runAction(Repeat::create(Sequence::of(DelayTime::create(0.1), CallFunc::create([&] { ++repeats; })), 4));
    node->runAction(RepeatForever::create(Sequence::of(DelayTime::create(0.25), CallFunc::create([&] { ++forever; }))));
    // Four rounds of 0.1 end at about 0.4 seconds and the clock stops there. The endless action
    // has then fired at 0.25 but not yet at 0.5.
    EXPECT_TRUE(clock().runUntilIdle(10.0));
    EXPECT_EQ(repeats, 4);
    EXPECT_EQ(forever, 1) << "only the finite work decides when the clock is idle";
    // This carries the time to about 1.4 seconds, adding the calls at 0.5, 0.75, 1.0 and 1.25.
    clock().fastForwardFor(1.0);
    EXPECT_EQ(forever, 5);
}

TEST_F(ActionsTest, RemoveSelfInsideSequenceReleasesTheNode) {
    auto parent = Node::create();
    parent->markRunning(true);
    // A weak pointer watches the child without keeping it alive. Once the block ends, the test
    // holds no strong pointer to it.
    std::weak_ptr<Node> child;
    {
        auto c = Node::create();
        child = c;
        parent->addChild(c);
        c->runAction(Sequence::of(DelayTime::create(0.3), RemoveSelf::create()));
    }
    clock().runUntilIdle(1.0);
    // This fails if the finished sequence, which removed the very node it was running on, still
    // holds on to it.
    EXPECT_TRUE(child.expired());
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(ActionsTest, StopByTagAndStopAll) {
    auto move = MoveBy::create(1.0, {100, 0});
    // Only the move is tagged, so stopping by tag must leave the scaling alone; it reaches 2 while
    // the position stays 0.
    move->setTag(7);
    node->runAction(move);
    node->runAction(ScaleTo::create(1.0, 2.0f));
    ASSERT_NE(node->getActionByTag(7), nullptr);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    clock().fastForwardFor(1.0);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0);
    EXPECT_FLOAT_EQ(node->getScale(), 2.0f);
    node->runAction(MoveBy::create(1.0, {100, 0}));
    node->stopAllActions();
    clock().fastForwardFor(1.0);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0);
}

TEST_F(ActionsTest, ActionsWaitWhileTheNodeIsNotRunning) {
    auto idle = Node::create();
    idle->runAction(MoveBy::create(0.5, {10, 0}));
    // Twice the action's length passes, so it would have finished had it been running. That time
    // must not count once the node starts.
    clock().fastForwardFor(1.0);
    EXPECT_FLOAT_EQ(idle->getPositionX(), 0);
    idle->markRunning(true);
    clock().fastForwardFor(1.0);
    EXPECT_FLOAT_EQ(idle->getPositionX(), 10);
}

// --- easing -------------------------------------------------------------

float curveOf(const std::function<std::shared_ptr<EaseCurveAction>(FiniteActionPtr)>& make, float t) {
    // The wrapped one-second delay is only there because an easing action needs something to ease.
    return make(DelayTime::create(1))->curve(t);
}

TEST(EaseCurves, RetunedBounceAndBack) {
    auto bounceOut = [](FiniteActionPtr a) -> std::shared_ptr<EaseCurveAction> { return EaseBounceOut::create(a); };
    auto backOut = [](FiniteActionPtr a) -> std::shared_ptr<EaseCurveAction> { return EaseBackOut::create(a); };
    auto backIn = [](FiniteActionPtr a) -> std::shared_ptr<EaseCurveAction> { return EaseBackIn::create(a); };
    // One long fall that lands a little past the end at 8/11, then dips.
    EXPECT_NEAR(curveOf(bounceOut, 8.0f / 11.0f - 1e-6f), 1.9f * 64 / 121, 1e-4);
    // 9/11 lies midway between 8/11 and 10/11, and 21/22 midway between 10/11 and 1. The curve is
    // 1/16 short of the end at the first and 1/64 at the second.
    EXPECT_NEAR(curveOf(bounceOut, 9.0f / 11.0f), 0.9375f, 1e-5);
    EXPECT_NEAR(curveOf(bounceOut, 21.0f / 22.0f), 0.984375f, 1e-5);
    EXPECT_EQ(curveOf(bounceOut, 1.0f), 1.0f);
    EXPECT_EQ(curveOf(bounceOut, 0.0f), 0.0f);
    // Back out overshoots by under 4 %, near two thirds of the way.
    float peak = 0, peakT = 0;
    // Steps of 0.001 are finer than the 0.01 allowed for the time of the peak.
    for (int i = 0; i <= 1000; ++i) {
        float t = i / 1000.0f, v = curveOf(backOut, t);
        if (v > peak) { peak = v; peakT = t; }
    }
    EXPECT_NEAR(peak, 1.037f, 0.002f);
    EXPECT_NEAR(peakT, 2.0f / 3.0f, 0.01f);
    // Back in barely dips below zero.
    float low = 1;
    for (int i = 0; i <= 1000; ++i) low = std::min(low, curveOf(backIn, i / 1000.0f));
    // The tolerance is half the dip itself, so a curve that never went below zero would fail.
    EXPECT_NEAR(low, -0.0001f, 0.00005f);
    // A plain cube gives 0.125 here; the slight pull back makes it a little less.
    EXPECT_NEAR(curveOf(backIn, 0.5f), 0.1123f, 1e-4);
}

TEST(EaseCurves, EndpointsOfTheWholeFamily) {
    using Make = std::function<std::shared_ptr<EaseCurveAction>(FiniteActionPtr)>;
    // The exponential-in and in-out curves miss their ends by more than this loop allows, so they
    // are checked on their own below.
    const std::vector<std::pair<const char*, Make>> family = {
        {"EaseIn", [](FiniteActionPtr a) { return EaseIn::create(a, 2); }},
        {"EaseOut", [](FiniteActionPtr a) { return EaseOut::create(a, 2); }},
        {"EaseInOut", [](FiniteActionPtr a) { return EaseInOut::create(a, 3); }},
        {"EaseExponentialOut", [](FiniteActionPtr a) { return EaseExponentialOut::create(a); }},
        {"EaseSineIn", [](FiniteActionPtr a) { return EaseSineIn::create(a); }},
        {"EaseSineOut", [](FiniteActionPtr a) { return EaseSineOut::create(a); }},
        {"EaseSineInOut", [](FiniteActionPtr a) { return EaseSineInOut::create(a); }},
        {"EaseElasticIn", [](FiniteActionPtr a) { return EaseElasticIn::create(a); }},
        {"EaseElasticOut", [](FiniteActionPtr a) { return EaseElasticOut::create(a); }},
        {"EaseElasticInOut", [](FiniteActionPtr a) { return EaseElasticInOut::create(a, 0); }},
        {"EaseBounceIn", [](FiniteActionPtr a) { return EaseBounceIn::create(a); }},
        {"EaseBounceInOut", [](FiniteActionPtr a) { return EaseBounceInOut::create(a); }},
        {"EaseBackInOut", [](FiniteActionPtr a) { return EaseBackInOut::create(a); }},
    };
    for (const auto& [name, make] : family) {
        SCOPED_TRACE(name);
        EXPECT_NEAR(curveOf(make, 0.0f), 0.0f, 1e-5);
        EXPECT_NEAR(curveOf(make, 1.0f), 1.0f, 1e-5);
    }
    // The exponential-in curve is offset by a thousandth, as tuned.
    auto expIn = [](FiniteActionPtr a) -> std::shared_ptr<EaseCurveAction> { return EaseExponentialIn::create(a); };
    // Exactly zero, although the offset alone would leave 2^-10 - 0.001, about -0.00002, at the
    // start.
    EXPECT_EQ(curveOf(expIn, 0.0f), 0.0f);
    EXPECT_NEAR(curveOf(expIn, 1.0f), 0.999f, 1e-6);
    // The exponential in-out curve starts and ends half a 2^-10 off; the
    // action itself still ends exactly at its target.
    auto expInOut = [](FiniteActionPtr a) -> std::shared_ptr<EaseCurveAction> { return EaseExponentialInOut::create(a); };
    // Half of 2^-10 is about 0.00049. The end falls short by the same amount, and the two halves
    // still meet at 0.5.
    EXPECT_NEAR(curveOf(expInOut, 0.0f), 0.5f / 1024, 1e-7);
    EXPECT_NEAR(curveOf(expInOut, 0.5f), 0.5f, 1e-6);
    EXPECT_NEAR(curveOf(expInOut, 1.0f), 1 - 0.5f / 1024, 1e-6);
}

TEST_F(ActionsTest, EasedMoveEndsExactlyAtItsTarget) {
    node->runAction(EaseBounceOut::create(MoveBy::create(0.55, {0, -3 * 80.0f})));
    // 0.2 of 0.55 seconds is about 0.364 of the way, still in the first fall: 1.9 times its square
    // is 0.25, or about -60 of the -240.
    clock().fastForwardFor(0.2);
    EXPECT_LT(node->getPositionY(), -50.0f);
    EXPECT_GT(node->getPositionY(), -240.0f);
    clock().runUntilIdle(1);
    EXPECT_FLOAT_EQ(node->getPositionY(), -240.0f);
}

} // namespace

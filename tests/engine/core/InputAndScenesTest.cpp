// Touch priority and swallowing, the back key, scene changes and the fade.

#include "engine/actions/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

Scheduler& clock() { return Director::getInstance().getScheduler(); }
TouchDispatcher& touches() { return Director::getInstance().getTouchDispatcher(); }

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::reset();
        scene = Scene::create();
        Director::getInstance().runWithScene(scene);
    }
    NodePtr addArea(int z, Rect r) {
        auto n = Node::create();
        n->setPosition(r.origin);
        n->setContentSize(r.size);
        scene->addChild(n, z);
        return n;
    }
    void listen(const NodePtr& n, const std::string& name, int priority, bool swallow, bool claim = true) {
        TouchListener l;
        l.priority = priority;
        l.swallow = swallow;
        Node* raw = n.get();
        l.onBegan = [this, raw, name, claim](const Touch& t) {
            if (!raw->containsWorldPoint(t.location)) return false;
            log.push_back(name + ":began");
            return claim;
        };
        l.onMoved = [this, name](const Touch&) { log.push_back(name + ":moved"); };
        l.onEnded = [this, name](const Touch&) { log.push_back(name + ":ended"); };
        touches().addListener(n.get(), l);
    }
    ScenePtr scene;
    std::vector<std::string> log;
};

TEST_F(InputTest, LowerPriorityFirstThenTopmostNode) {
    auto back = addArea(0, {0, 0, 100, 100});
    auto front = addArea(5, {0, 0, 100, 100});
    auto urgent = addArea(-3, {0, 0, 100, 100});
    listen(back, "back", 0, false);
    listen(front, "front", 0, false);
    listen(urgent, "urgent", -10, false);
    touches().touchBegan(0, {50, 50});
    EXPECT_EQ(log, (std::vector<std::string>{"urgent:began", "front:began", "back:began"}));
}

TEST_F(InputTest, SwallowStopsTheTouchAndOnlyClaimersSeeMovesAndEnd) {
    auto popup = addArea(10, {0, 0, 100, 100});
    auto board = addArea(0, {0, 0, 100, 100});
    auto watcher = addArea(20, {0, 0, 100, 100});
    listen(watcher, "watcher", 0, false, /*claim=*/false);
    listen(popup, "popup", 0, true);
    listen(board, "board", 0, false);
    touches().touchBegan(0, {10, 10});
    touches().touchMoved(0, {20, 20});
    touches().touchEnded(0, {20, 20});
    EXPECT_EQ(log, (std::vector<std::string>{"watcher:began", "popup:began", "popup:moved", "popup:ended"}));
}

TEST_F(InputTest, HiddenPausedOrRemovedNodesTakeNoTouches) {
    auto hidden = addArea(3, {0, 0, 100, 100});
    auto paused = addArea(2, {0, 0, 100, 100});
    auto gone = addArea(1, {0, 0, 100, 100});
    auto live = addArea(0, {0, 0, 100, 100});
    for (auto& [n, name] : std::vector<std::pair<NodePtr, std::string>>{{hidden, "hidden"}, {paused, "paused"}, {gone, "gone"}, {live, "live"}})
        listen(n, name, 0, true);
    hidden->setVisible(false);
    paused->pause();
    gone->removeFromParent();
    gone.reset();
    touches().touchBegan(0, {5, 5});
    EXPECT_EQ(log, (std::vector<std::string>{"live:began"}));
}

TEST_F(InputTest, BackKeyGoesToTheTopmostHandlerThatTakesIt) {
    auto map = addArea(0, {0, 0, 10, 10});
    auto popup = addArea(10, {0, 0, 10, 10});
    bool popupOpen = true;
    touches().addBackKeyHandler(map.get(), [&] { log.push_back("map"); return true; });
    touches().addBackKeyHandler(popup.get(), [&] {
        if (!popupOpen) return false;
        log.push_back("popup");
        popupOpen = false;
        return true;
    });
    EXPECT_TRUE(touches().backKey());
    EXPECT_TRUE(touches().backKey());
    EXPECT_EQ(log, (std::vector<std::string>{"popup", "map"}));
}

TEST(Scenes, FadeSwapsHalfwayAndEndsOnTime) {
    Director::reset();
    auto& d = Director::getInstance();
    auto first = Scene::create();
    auto second = Scene::create();
    d.runWithScene(first);
    EXPECT_TRUE(first->isRunning());
    d.replaceScene(second, 0.8, Color3B::black());
    EXPECT_TRUE(d.isInTransition());
    EXPECT_FALSE(touches().isEnabled()) << "no touches while the screen fades";
    clock().runFor(0.35);
    EXPECT_EQ(d.getRunningScene(), first.get());
    EXPECT_GT(d.transitionOverlayOpacity(), 200);
    clock().runFor(0.1);
    EXPECT_EQ(d.getRunningScene(), second.get());
    EXPECT_FALSE(first->isRunning());
    EXPECT_TRUE(second->isRunning());
    clock().runFor(0.3);
    EXPECT_TRUE(d.isInTransition());
    EXPECT_LT(d.transitionOverlayOpacity(), 40);
    clock().runFor(0.1);
    EXPECT_FALSE(d.isInTransition());
    EXPECT_TRUE(touches().isEnabled());
    EXPECT_EQ(d.transitionOverlayOpacity(), 0);
}

TEST(Scenes, ReplacedSceneStopsItsWork) {
    Director::reset();
    auto& d = Director::getInstance();
    auto first = Scene::create();
    int calls = 0;
    auto child = Node::create();
    first->addChild(child);
    d.runWithScene(first);
    child->runAction(Sequence::of(DelayTime::create(1), CallFunc::create([&] { ++calls; })));
    d.replaceScene(Scene::create());
    clock().runFor(2);
    EXPECT_EQ(calls, 0);
}

TEST(Scenes, FixedWidthVisibleSize) {
    Director::reset();
    auto& d = Director::getInstance();
    d.setDesignResolutionSize(768, 1024);
    d.setFrameSize({720, 1280});
    EXPECT_FLOAT_EQ(d.getVisibleSize().width, 768);
    EXPECT_NEAR(d.getVisibleSize().height, 1280 * 768 / 720.0f, 0.01);
    // A pixel in the frame's top-left corner is the top-left of the world.
    Vec2 w = d.pixelToWorld({0, 0});
    EXPECT_NEAR(w.x, 0, 1e-3);
    EXPECT_NEAR(w.y, d.getVisibleSize().height, 1e-2);
}

TEST(Nodes, TransformsZOrderAndTags) {
    Director::reset();
    auto parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(2);
    auto child = Node::create();
    child->setContentSize({10, 10});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(5, 5);
    child->setRotation(90);
    parent->addChild(child, 1, 42);
    Vec2 world = child->convertToWorldSpace({10, 5}); // right middle of the child
    EXPECT_NEAR(world.x, 110, 1e-3); // rotated clockwise: points down
    EXPECT_NEAR(world.y, 100, 1e-3);
    EXPECT_NEAR(child->convertToNodeSpace(world).x, 10, 1e-3);
    EXPECT_EQ(parent->getChildByTag(42), child.get());

    auto a = Node::create(), b = Node::create(), c = Node::create();
    parent->addChild(a, 0);
    parent->addChild(b, -1);
    parent->addChild(c, 0);
    const auto& kids = parent->getChildren();
    ASSERT_EQ(kids.size(), 4u);
    EXPECT_EQ(kids[0], b);
    EXPECT_EQ(kids[1], a); // equal z keep their order of arrival
    EXPECT_EQ(kids[2], c);
    EXPECT_EQ(kids[3], child);
}

} // namespace

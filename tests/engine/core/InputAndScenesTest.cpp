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

// Feeds touches and back keys straight to the Director's dispatcher and moves time by hand through
// its scheduler. The input tests put logging listeners on nodes of a running scene and compare the
// log with the expected order; the scene tests read the Director's state before, during and after
// a change of scene. The size tests set a design and a frame size and check how pixels and world
// units map onto each other. Both helpers ask the Director anew on each call, because the tests
// that use them begin by resetting it.
Scheduler& clock() { return Director::getInstance().getScheduler(); }
TouchDispatcher& touches() { return Director::getInstance().getTouchDispatcher(); }

// Gives each test a running scene and a log. addArea places a touchable rectangle, listen makes it
// write its name to the log, and the order of the entries is what the tests compare.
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
    // With claim false the listener still logs the touch but turns it down, so it should hear
    // nothing more of it. swallow keeps a claimed touch from the listeners after it.
    void listen(const NodePtr& n, const std::string& name, int priority, bool swallow, bool claim = true) {
        TouchListener l;
        l.priority = priority;
        l.swallow = swallow;
        // A shared pointer in the callback could keep the node alive through its own listener, and
        // the removed-node test needs the node to go.
        Node* raw = n.get();
        l.onBegan = [this, raw, name, claim](const Touch& t) {
            // A miss is not logged, so an entry means the touch was both offered and inside. Moves
            // and ends are logged without this check, wherever the finger is by then.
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
    // The lowest z of the three but also the lowest priority number, so it shows that priority
    // outranks draw order.
    auto urgent = addArea(-3, {0, 0, 100, 100});
    listen(back, "back", 0, false);
    listen(front, "front", 0, false);
    listen(urgent, "urgent", -10, false);
    touches().touchBegan(0, {50, 50});
    EXPECT_EQ(log, (std::vector<std::string>{"urgent:began", "front:began", "back:began"}));
}

// Touches go to the nodes drawn last first: a parent is drawn after its
// children of negative z and before the rest, a subtree after the ones of
// its earlier siblings, and of two listeners on one node the later first.
TEST_F(InputTest, NestedNodesTakeTouchesInReverseDrawOrder) {
    // The children sit at their parent's origin with the same size, so the one touch at (10, 10)
    // is inside every node.
    auto child = [](const NodePtr& parent, int z) {
        auto n = Node::create();
        n->setContentSize({100, 100});
        parent->addChild(n, z);
        return n;
    };
    auto a = addArea(0, {0, 0, 100, 100});
    auto b = addArea(1, {0, 0, 100, 100});
    // The draw order this gives is a1, a, a2a, deep, a2, a2b, b1, b; the expected log is that list
    // backwards.
    auto a1 = child(a, -1), a2 = child(a, 2), b1 = child(b, -2);
    auto a2a = child(a2, -5), a2b = child(a2, 0);
    auto deep = child(a2a, 3);
    // Registered out of draw order, so only the tree decides.
    const std::vector<std::pair<NodePtr, std::string>> nodes = {
        {a2a, "a2a"}, {b, "b"}, {a1, "a1"}, {deep, "deep"}, {a, "a"}, {b1, "b1"}, {a2b, "a2b"}, {a2, "a2"}};
    for (const auto& [n, name] : nodes) listen(n, name, 0, false);
    listen(a, "a-later", 0, false);
    touches().touchBegan(0, {10, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"b:began", "b1:began", "a2b:began", "a2:began", "deep:began", "a2a:began",
                                             "a-later:began", "a:began", "a1:began"}));
}

TEST_F(InputTest, SwallowStopsTheTouchAndOnlyClaimersSeeMovesAndEnd) {
    auto popup = addArea(10, {0, 0, 100, 100});
    auto board = addArea(0, {0, 0, 100, 100});
    auto watcher = addArea(20, {0, 0, 100, 100});
    // On top, but it declines: the touch goes on to the popup, and the watcher sees neither the
    // move nor the end.
    listen(watcher, "watcher", 0, false, /*claim=*/false);
    listen(popup, "popup", 0, true);
    listen(board, "board", 0, false);
    // The popup claims and swallows the touch, so the board below it gets no entry at all.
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
    // The first three lie above the live one and all of them swallow, so if any still took the
    // touch, the log would show its name and not "live".
    for (auto& [n, name] : std::vector<std::pair<NodePtr, std::string>>{{hidden, "hidden"}, {paused, "paused"}, {gone, "gone"}, {live, "live"}})
        listen(n, name, 0, true);
    hidden->setVisible(false);
    paused->pause();
    gone->removeFromParent();
    // The scene has let go of the node and this drops the test's last pointer, with the listener
    // never removed by hand. The dispatcher must cope with a node that is gone.
    gone.reset();
    touches().touchBegan(0, {5, 5});
    EXPECT_EQ(log, (std::vector<std::string>{"live:began"}));
}

TEST_F(InputTest, BackKeyGoesToTheTopmostHandlerThatTakesIt) {
    auto map = addArea(0, {0, 0, 10, 10});
    auto popup = addArea(10, {0, 0, 10, 10});
    bool popupOpen = true;
    // The map always takes the key, so it may only be asked when the popup above it has refused.
    touches().addBackKeyHandler(map.get(), [&] { log.push_back("map"); return true; });
    touches().addBackKeyHandler(popup.get(), [&] {
        if (!popupOpen) return false;
        log.push_back("popup");
        popupOpen = false;
        return true;
    });
    // The first press closes the popup and stops there. At the second the popup returns false and
    // the key falls through to the map.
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
    // The swap is due at 0.4 of the 0.8 seconds. At 0.35 an even fade has reached about 223 of
    // 255, hence the bound of 200.
    clock().runFor(0.35);
    EXPECT_EQ(d.getRunningScene(), first.get());
    EXPECT_GT(d.transitionOverlayOpacity(), 200);
    // 0.45 seconds in: the new scene is running, though the fade goes on.
    clock().runFor(0.1);
    EXPECT_EQ(d.getRunningScene(), second.get());
    EXPECT_FALSE(first->isRunning());
    EXPECT_TRUE(second->isRunning());
    // At 0.75 seconds 0.05 of the 0.4 is left, about 32 of 255. The last step passes 0.8 and must
    // clear the overlay and let touches through again.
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
    // Without a duration the change is not a fade. The test still holds the first scene and its
    // child, so the zero below comes from their being stopped and not from their being destroyed.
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
    // 720 pixels show 768 units, so 1280 pixels show about 1365.33.
    EXPECT_NEAR(d.getVisibleSize().height, 1280 * 768 / 720.0f, 0.01);
    // A pixel in the frame's top-left corner is the top-left of the world.
    Vec2 w = d.pixelToWorld({0, 0});
    EXPECT_NEAR(w.x, 0, 1e-3);
    // Pixel rows count downwards and world y upwards, so pixel row 0 is the full visible height.
    EXPECT_NEAR(w.y, d.getVisibleSize().height, 1e-2);
}

TEST(Scenes, AnyFrameShowsTheWholeDesignWidthAndAtLeastItsHeight) {
    // Taller frames keep the fixed width; wider ones show the design size
    // centred between bars. Viewport: the pixels the scene is drawn in.
    struct Case {
        Size frame;
        Size visible;
        Rect viewport;
    };
    // For 1280 x 720 the height decides: 720 / 1024 is about 0.703, the 768 units take 540 pixels,
    // and the other 740 split into bars of 370. For 720 x 1280 the width decides, and the extra
    // height becomes visible world.
    const Case cases[] = {
        {{768, 1024}, {768, 1024}, {0, 0, 768, 1024}},     // the design itself
        {{720, 1280}, {768, 1365.333f}, {0, 0, 720, 1280}}, // a tall phone: fixed width
        {{1280, 720}, {768, 1024}, {370, 0, 540, 720}},    // landscape: bars left and right
        {{1920, 1080}, {768, 1024}, {555, 0, 810, 1080}},
        {{1000, 1000}, {768, 1024}, {125, 0, 750, 1000}},  // square: still wider than 3:4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.frame.width)) + "x" + std::to_string(int(c.frame.height)));
        Director::reset();
        auto& d = Director::getInstance();
        d.setDesignResolutionSize(768, 1024);
        d.setFrameSize(c.frame);
        EXPECT_NEAR(d.getVisibleSize().width, c.visible.width, 0.01);
        EXPECT_NEAR(d.getVisibleSize().height, c.visible.height, 0.01);
        const Rect port = d.getViewportPixels();
        EXPECT_NEAR(port.origin.x, c.viewport.origin.x, 0.01);
        EXPECT_NEAR(port.origin.y, c.viewport.origin.y, 0.01);
        EXPECT_NEAR(port.size.width, c.viewport.size.width, 0.01);
        EXPECT_NEAR(port.size.height, c.viewport.size.height, 0.01);
        // The world's corners land on the viewport's corners, and back.
        const Vec2 topLeft = d.worldToPixels().apply({0, c.visible.height});
        EXPECT_NEAR(topLeft.x, c.viewport.origin.x, 0.01);
        EXPECT_NEAR(topLeft.y, c.viewport.origin.y, 0.01);
        // The viewport's largest pixel y is its lower edge, which is world y 0.
        const Vec2 bottomRight = d.pixelToWorld({c.viewport.maxX(), c.viewport.maxY()});
        EXPECT_NEAR(bottomRight.x, c.visible.width, 0.05);
        EXPECT_NEAR(bottomRight.y, 0, 0.05);
    }
}

TEST(Scenes, AResizedWindowFitsTheRunningSceneUntilTheHandlerLaysOutANewOne) {
    Director::reset();
    auto& d = Director::getInstance();
    d.setDesignResolutionSize(768, 1024);
    d.setFrameSize({720, 1280});
    d.runWithScene(Scene::create());
    std::vector<Size> heard;
    d.setResizeHandler([&](Size v) { heard.push_back(v); });
    // Landscape: the scene keeps its 768 x 1365 layout, fitted to 720 high.
    d.resizeFrame({1280, 720});
    // An assertion that stops the test, because the next line reads the first entry.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NEAR(heard[0].height, 1024, 0.01);
    // The handler was told the new visible size, but it put up no new scene, so the layout stays
    // as it was.
    EXPECT_NEAR(d.getLayoutSize().height, 1365.333f, 0.01);
    EXPECT_NEAR(d.getViewportPixels().size.height, 720, 0.01);
    // 720 pixels for 1365.33 units leave 405 for the width, narrower than the 540 a freshly laid
    // out scene would get.
    EXPECT_NEAR(d.getViewportPixels().size.width, 720 * 768 / 1365.333f, 0.05);
    // The same visible size again is no news; a new scene takes the new size.
    d.resizeFrame({1920, 1080});
    // 1920 x 1080 is also wider than 3:4, so it shows the same 768 x 1024 as the frame before.
    EXPECT_EQ(heard.size(), 1u);
    d.replaceScene(Scene::create());
    EXPECT_NEAR(d.getLayoutSize().height, 1024, 0.01);
    // The new scene is laid out 1024 high, so 1080 pixels of height give 768 * 1080 / 1024 = 810
    // of width.
    EXPECT_NEAR(d.getViewportPixels().size.width, 810, 0.01);
    EXPECT_NEAR(d.getRunningScene()->getContentSize().height, 1024, 0.01);
    // Without a handler the layout follows the frame at once.
    d.setResizeHandler(nullptr);
    d.resizeFrame({768, 1366});
    // At 768 pixels wide one unit is one pixel, so the layout is as high as the frame.
    EXPECT_NEAR(d.getLayoutSize().height, 1366, 0.01);
}

TEST(Scenes, AWindowLargerThanTheScreenIsShrunkKeepingItsShape) {
    struct Case {
        Size requested, usable, expected;
    };
    // In these rows the height is held to 1040 of the usable 1080, while the width may take all
    // 1920. 720 x 1280 shrinks by 1040 / 1280 = 0.8125 to 585 x 1040.
    const Case cases[] = {
        {{720, 1280}, {1920, 1080}, {585, 1040}},   // the default phone on a laptop screen
        {{1536, 2048}, {1920, 1080}, {780, 1040}},  // taller than the screen
        {{3000, 1000}, {1920, 1080}, {1920, 640}},  // wider than the screen
        {{720, 1280}, {2560, 1440}, {720, 1280}},   // fits: as asked
        {{720, 1280}, {0, 0}, {720, 1280}},         // no screen facts: as asked
    };
    for (const Case& c : cases) {
        const Size got = Director::fitWindowSize(c.requested, c.usable);
        // Compared exactly, as a window needs whole pixels.
        EXPECT_EQ(got.width, c.expected.width) << c.requested.width << "x" << c.requested.height;
        EXPECT_EQ(got.height, c.expected.height) << c.requested.width << "x" << c.requested.height;
    }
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
    // The point is (5, 0) from the anchor. Turned 90 degrees clockwise that is (0, -5), which from
    // the child's position (5, 5) gives (5, 0) in the parent; doubled and moved by 100 it is (110,
    // 100).
    Vec2 world = child->convertToWorldSpace({10, 5}); // right middle of the child
    EXPECT_NEAR(world.x, 110, 1e-3); // rotated clockwise: points down
    EXPECT_NEAR(world.y, 100, 1e-3);
    // The way back must undo the rotation, scale and positions of both nodes.
    EXPECT_NEAR(child->convertToNodeSpace(world).x, 10, 1e-3);
    EXPECT_EQ(parent->getChildByTag(42), child.get());

    // These arrive after the child with z 1, yet belong before it, so adding must sort by z and
    // not just append.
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

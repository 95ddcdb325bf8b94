// Panning and zooming the map: a drag follows the finger but never pulls an
// edge far inside the screen, the map springs back when released, a pinch and
// the mouse wheel zoom within the limits about the fingers or the pointer,
// and a flick glides on and slows down.

#include "game/ui/WorldMapTest.h"

#include <cmath>

namespace {

class WorldMapPanZoomTest : public WorldMapWorld {
protected:
    void SetUp() override {
        WorldMapWorld::SetUp();
        openMap();
        c = map()->getContainer();
    }
    engine::TouchDispatcher& touches() { return engine::Director::getInstance().getTouchDispatcher(); }
    // How far the map's edges stand inside the screen (0 when it covers it).
    float gapX() const {
        const float w = c->getContentSize().width * c->getScaleX();
        return std::max({0.0f, c->getPositionX(), 768 - (c->getPositionX() + w)});
    }
    float gapY() const {
        const float h = c->getContentSize().height * c->getScaleY();
        return std::max({0.0f, c->getPositionY(), 1024 - (c->getPositionY() + h)});
    }
    PanZoomLayer* c = nullptr;
};

} // namespace

TEST_F(WorldMapPanZoomTest, TheMapFillsTheScreenWidthAndStartsAtTheLargestZoom) {
    EXPECT_EQ(map()->getMapSize(), engine::Size(2048, 4096));
    EXPECT_FLOAT_EQ(c->getMinScale(), 768.0f / 2048.0f);
    EXPECT_FLOAT_EQ(c->getMaxScale(), 1.3f);
    EXPECT_FLOAT_EQ(c->getScaleX(), 1.3f);
    EXPECT_FLOAT_EQ(gapX(), 0);
    EXPECT_FLOAT_EQ(gapY(), 0);
}

TEST_F(WorldMapPanZoomTest, ADragPastAnEdgeStopsAtTheMarginAndSpringsBack) {
    struct Case {
        const char* edge;
        engine::Vec2 start; // where the map stands first
        engine::Vec2 pull;
    };
    const float w = 2048 * 1.3f, h = 4096 * 1.3f;
    const Case cases[] = {
        {"left", {0, -100}, {600, 0}},
        {"right", {768 - w, -100}, {-600, 0}},
        {"bottom", {-100, 0}, {0, 700}},
        {"top", {-100, 1024 - h}, {0, -700}},
    };
    const float margin = 2048 * 0.025f * 1.3f;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.edge);
        c->setPosition(k.start);
        drag({384, 512}, engine::Vec2{384, 512} + k.pull, 30);
        // Released: it never went further in than the margin, and it is on its
        // way back.
        EXPECT_LE(std::max(gapX(), gapY()), margin + 0.01f);
        clock().runFor(0.25);
        EXPECT_NEAR(gapX(), 0, 0.01f);
        EXPECT_NEAR(gapY(), 0, 0.01f);
    }
}

TEST_F(WorldMapPanZoomTest, ADragFollowsTheFingerAndAFlickGlidesThenSlows) {
    c->setPosition(-600, -2000);
    drag({400, 500}, {300, 500}, 5); // 20 points a frame to the left
    const float released = c->getPositionX();
    EXPECT_NEAR(released, -700, 0.5f);
    const float speed = c->getSpeed().x;
    EXPECT_LT(speed, 0);
    EXPECT_GE(speed, -PanZoomLayer::kMaxSpeed);
    clock().tick();
    EXPECT_LT(c->getPositionX(), released);
    clock().runFor(1);
    EXPECT_GT(c->getSpeed().x, speed * 0.5f); // slower by now
    clock().runFor(5);
    EXPECT_FLOAT_EQ(c->getSpeed().x, 0);
    EXPECT_FLOAT_EQ(gapX(), 0);
}

TEST_F(WorldMapPanZoomTest, APinchZoomsAboutTheFingersWithinTheLimits) {
    c->setPosition(-800, -2000);
    const engine::Vec2 mid{384, 512};
    const engine::Vec2 under = c->convertToNodeSpace(mid); // the map point between the fingers
    auto& t = touches();
    t.touchBegan(1, {334, 512});
    t.touchBegan(2, {434, 512});
    EXPECT_TRUE(c->isPinching());
    // The fingers close to half their distance in small steps.
    for (int i = 1; i <= 10; ++i) {
        t.touchMoved(1, {334.0f + 2.5f * static_cast<float>(i), 512});
        t.touchMoved(2, {434.0f - 2.5f * static_cast<float>(i), 512});
    }
    EXPECT_NEAR(c->getScaleX(), 1.3f * 0.5f, 0.01f);
    const engine::Vec2 now = c->convertToWorldSpace(under);
    EXPECT_NEAR(now.x, mid.x, 1);
    EXPECT_NEAR(now.y, mid.y, 1);
    // Much further: the zoom stops at the smallest scale.
    for (int i = 1; i <= 20; ++i) {
        t.touchMoved(1, {359.0f + 1.2f * static_cast<float>(i), 512});
        t.touchMoved(2, {409.0f - 1.2f * static_cast<float>(i), 512});
    }
    EXPECT_FLOAT_EQ(c->getScaleX(), c->getMinScale());
    // A sudden jump of the finger distance is ignored.
    const float before = c->getScaleX();
    t.touchMoved(2, {700, 512});
    EXPECT_FLOAT_EQ(c->getScaleX(), before);
    t.touchEnded(1, {383, 512});
    t.touchEnded(2, {700, 512});
    clock().runFor(0.3);
    EXPECT_NEAR(gapX(), 0, 0.01f);
    EXPECT_NEAR(gapY(), 0, 0.01f);
}

TEST_F(WorldMapPanZoomTest, TheWheelZoomsAboutThePointerAndStaysInBounds) {
    c->setPosition(-800, -2000);
    auto& d = engine::Director::getInstance();
    const engine::Vec2 pixel{200, 300};
    const engine::Vec2 pointer = d.pixelToWorld(pixel);
    const engine::Vec2 under = c->convertToNodeSpace(pointer);
    d.onMouseWheel(pixel, -2);
    EXPECT_NEAR(c->getScaleX(), 1.3f / 1.21f, 0.001f);
    const engine::Vec2 now = c->convertToWorldSpace(under);
    EXPECT_NEAR(now.x, pointer.x, 1);
    EXPECT_NEAR(now.y, pointer.y, 1);
    for (int i = 0; i < 40; ++i) d.onMouseWheel(pixel, -1);
    EXPECT_FLOAT_EQ(c->getScaleX(), c->getMinScale());
    EXPECT_FLOAT_EQ(gapX(), 0);
    EXPECT_FLOAT_EQ(gapY(), 0);
    for (int i = 0; i < 40; ++i) d.onMouseWheel(pixel, 1);
    EXPECT_FLOAT_EQ(c->getScaleX(), c->getMaxScale());
    // Not while a popup covers the map.
    map()->showQuitPopUp();
    d.onMouseWheel(pixel, -1);
    EXPECT_FLOAT_EQ(c->getScaleX(), c->getMaxScale());
}

TEST_F(WorldMapPanZoomTest, TheCameraStaysOnTheMap) {
    const float s = c->getScaleX();
    struct Case {
        engine::Vec2 in, out;
    };
    const float c25 = 2048 * 0.025f * s;
    const Case cases[] = {
        {{c25 + 1, -500}, {0, -500}},                               // pulled past the left edge
        {{-100, c25 + 1}, {-100, 0}},                               // past the bottom
        {{768 - 2048 * s - c25 - 1, -500}, {768 - 2048 * s, -500}}, // past the right edge
        {{-100, 1024 - 4096 * s - c25 - 1}, {-100, 1024 - 4096 * s}},
        {{c25 - 1, -500}, {0, -500}},                               // a strip past the left edge: none
        {{1, -500}, {0, -500}},
        {{-100, 1}, {-100, 0}},                                     // nor past the bottom
        {{768 - 2048 * s - 1, -500}, {768 - 2048 * s, -500}},       // nor the right
        {{-100, 1024 - 4096 * s - 1}, {-100, 1024 - 4096 * s}},     // nor the top
        {{-100, -500}, {-100, -500}},                               // inside: kept
    };
    for (const Case& k : cases) {
        const engine::Vec2 got = map()->stayOnBounds(k.in.x, k.in.y);
        EXPECT_FLOAT_EQ(got.x, k.out.x);
        EXPECT_FLOAT_EQ(got.y, k.out.y);
    }
    // Focusing the first level puts the map's corner in the screen's.
    map()->cameraFocusOnLevel(1);
    EXPECT_FLOAT_EQ(gapX(), 0);
    EXPECT_FLOAT_EQ(gapY(), 0);
    // The last unlocked level is what the map shows when it opens.
    completeLevels(40);
    openMap();
    const engine::Vec2 shown = map()->getLevelButton(41)->convertToWorldSpace({55, 55});
    EXPECT_NEAR(shown.x, 384, 2);
    EXPECT_NEAR(shown.y, 512, 2);
}

TEST_F(WorldMapPanZoomTest, ALockedMapIgnoresTheFingers) {
    c->setPosition(-600, -2000);
    c->setLocked(true);
    drag({400, 500}, {200, 300});
    EXPECT_EQ(c->getPosition(), engine::Vec2(-600, -2000));
    c->setLocked(false);
    drag({400, 500}, {390, 495}, 2); // a small wobble is still a tap
    EXPECT_TRUE(c->wasTap());
    EXPECT_FALSE(c->isDragged());
}

// Progress bars, scroll views and motion streaks.

#include "GraphicsSupport.h"

#include "engine/core/Layer.h"
#include "engine/graphics/MotionStreak.h"
#include "engine/graphics/ProgressBar.h"
#include "engine/graphics/ScrollView.h"

#include <cmath>

using namespace engine;
using namespace gfxtest;

namespace {

Scheduler& clock() { return Director::getInstance().getScheduler(); }
TouchDispatcher& touches() { return Director::getInstance().getTouchDispatcher(); }

class WidgetsTest : public GraphicsTest {};

// The picture is cut off from the right as the percentage falls. The probes at x 60 and 140 stand
// at 10 % and 90 % of the bar, so 40 % lights the first alone.
TEST_F(WidgetsTest, ProgressBarShowsTheLeftPartOfItsPicture) {
    writeSolid(path("Bar.png"), 100, 10, {255, 255, 255});
    useSdl();
    auto bar = ProgressBar::create("Bar.png");
    bar->setPosition(100, 100); // spans x 50..150
    EXPECT_EQ(bar->getContentSize(), Size(100, 10));
    scene()->addChild(bar);
    struct Case {
        float percent;
        float stored;
        bool litAt60, litAt140;
    };
    // Values outside 0 to 100 are clamped: 250 becomes 100 and -5 becomes 0. NaN needs a case of
    // its own because it fails every ordered comparison; it has to be stored as 0.
    for (const Case& c : {Case{40, 40, true, false}, Case{100, 100, true, true}, Case{0, 0, false, false},
                          Case{250, 100, true, true}, Case{-5, 0, false, false}, Case{NAN, 0, false, false}}) {
        bar->setPercentage(c.percent);
        EXPECT_FLOAT_EQ(bar->getPercentage(), c.stored);
        Image img = frame();
        EXPECT_EQ(at(img, 60, 100)[0] > 128, c.litAt60) << c.percent;
        EXPECT_EQ(at(img, 140, 100)[0] > 128, c.litAt140) << c.percent;
    }
    // 40 % ends at x = 90.
    bar->setPercentage(40);
    Image img = frame();
    // Two pixels on either side of the edge at 50 + 40 = 90 pin it down far more closely than the
    // probes above.
    EXPECT_GT(at(img, 88, 100)[0], 128);
    EXPECT_LT(at(img, 92, 100)[0], 128);

    bar->setPercentage(0);
    // Halfway through one second from 0 to 50 the bar should be near 25. The allowance of 1 covers
    // time moving in steps, while the end value has to be exactly the target.
    bar->runAction(ProgressTo::create(1, 50));
    clock().runFor(0.5);
    EXPECT_NEAR(bar->getPercentage(), 25, 1);
    clock().runUntilIdle(2);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 50);
}

TEST_F(WidgetsTest, ScrollViewClipsAndDragsWithinBounds) {
    useSdl();
    auto view = ScrollView::create({100, 50});
    view->setPosition(50, 50); // window x 50..150, y 50..100
    // The list is 200 high in a window of 50, which leaves 150 hidden. That is why the lowest
    // offset is 50 - 200 = -150 and the highest is 0.
    view->setInnerSize({100, 200});
    auto fill = LayerColor::create({255, 0, 0, 255}, 100, 200);
    view->getContainer()->addChild(fill);
    scene()->addChild(view);
    Image img = frame();
    EXPECT_GT(at(img, 100, 75)[0], 200);  // inside the window
    EXPECT_LT(at(img, 100, 120)[0], 10);  // the rest of the list is clipped
    EXPECT_LT(at(img, 100, 40)[0], 10);

    EXPECT_EQ(view->minContainerOffset(), Vec2(0, -150));
    // Drag down by 40: the list follows the finger.
    touches().touchBegan(0, {100, 80});
    touches().touchMoved(0, {100, 60});
    touches().touchMoved(0, {100, 40});
    // Both moves count in full: 80 to 60 to 40 makes -40, with nothing lost at the start of the
    // drag.
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -40));
    touches().touchEnded(0, {100, 40});
    // The list may glide on after the finger lifts, so the test asserts just that it has stopped
    // within bounds, not where.
    clock().runFor(2);
    EXPECT_GE(view->getContentOffset().y, -150);
    EXPECT_LE(view->getContentOffset().y, 0);
    EXPECT_FALSE(view->isMoving());

    // Dragged past the end, it springs back inside.
    touches().touchBegan(0, {100, 60});
    touches().touchMoved(0, {100, 95});
    // The finger leaves the window, whose top is y 100, yet the drag goes on because it began
    // inside.
    touches().touchMoved(0, {100, 160});
    EXPECT_GT(view->getContentOffset().y, 0);
    touches().touchEnded(0, {100, 160});
    clock().runFor(2);
    EXPECT_NEAR(view->getContentOffset().y, 0, 0.01);
    EXPECT_FALSE(view->isMoving());

    // Without a duration the offset is set at once and clamped; with one, the view has to arrive
    // exactly at the target by the time the clock is idle.
    view->setContentOffset({0, -1000});
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -150));
    view->setContentOffset({0, -10}, 0.5f);
    clock().runUntilIdle(2);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -10));
}

TEST_F(WidgetsTest, MotionStreakGrowsBehindItsPointAndFades) {
    useSdl();
    auto streak = MotionStreak::create(0.5f, 2, 8, {255, 255, 255});
    scene()->addChild(streak);
    for (int i = 0; i <= 10; ++i) {
        // Steps of 12 take the point from x 40 to 160. The count of 11 below means every position
        // was kept, including the first.
        streak->setPosition(40 + 12.0f * static_cast<float>(i), 100);
        clock().tick();
        Director::getInstance().drawScene();
    }
    EXPECT_EQ(streak->getPointCount(), 11u);
    Image img = frame();
    EXPECT_GT(at(img, 150, 100)[0], 150); // near the head: bright
    EXPECT_LT(at(img, 150, 120)[0], 10);  // off the ribbon
    // The point now stands still, so no new trail forms while the old one fades; at most the
    // resting head may remain.
    for (int i = 0; i < 40; ++i) {
        clock().tick();
        Director::getInstance().drawScene();
    }
    EXPECT_LE(streak->getPointCount(), 1u);

    useHeadless();
    // A jump of 150 would add to the trail if sampling went on.
    streak->setPosition(10, 10);
    clock().runFor(1);
    EXPECT_LE(streak->getPointCount(), 1u); // headless: not even sampled
}

} // namespace

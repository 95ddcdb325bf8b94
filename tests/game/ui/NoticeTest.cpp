// Notices over popups: the plate sits beside the popup's frame, so the
// popup's title, close button and buttons stay in sight; with no popup it
// keeps to the upper part of the screen.

#include "game/flow/FlowWorld.h"

#include "game/ui/Notice.h"
#include "game/ui/PopUp.h"

namespace {

class NoticeTest : public FlowWorld {};

engine::Rect worldRect(engine::Node* n) {
    const engine::Vec2 a = n->convertToWorldSpace({0, 0});
    const engine::Vec2 b = n->convertToWorldSpace({n->getContentSize().width, n->getContentSize().height});
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}

bool overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

} // namespace

TEST_F(NoticeTest, OverAPopUpItSitsBesideTheFrameAndInsideTheScreen) {
    struct Case {
        int style;
        float height; // the popup's centre, a fraction of the screen
    };
    const Case cases[] = {
        {PopUp::StyleBig, 0.5f},     // the settings popup
        {PopUp::StyleBig, 0.61f},    // the level start popup with the web service on
        {PopUp::StyleSmall, 0.55f},  // level locked, booster locked
        {PopUp::StylePremium, 0.5f}, // prizes
        {PopUp::StyleScroll, 0.5f},  // lists
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " at " << c.height);
        auto p = PopUp::create(c.height, c.style, PopUp::OpenNone);
        layer->addChild(p, 20);
        engine::Node* plate = Notice::show("Your mail program opens: write to us at feedback@nocturna.example - thank you!");
        ASSERT_NE(plate, nullptr);
        const engine::Rect frame{p->getBackgroundOrigin().x, p->getBackgroundOrigin().y, p->getBackgroundSize().width,
                                 p->getBackgroundSize().height};
        const engine::Rect r = worldRect(plate);
        EXPECT_FALSE(overlap(r, frame)) << "plate at y " << r.minY() << "-" << r.maxY() << ", frame " << frame.minY()
                                        << "-" << frame.maxY();
        EXPECT_GE(r.minY(), 0);
        EXPECT_LE(r.maxY(), 1024);
        EXPECT_GE(r.size.height, 80) << "too small to read";
        p->removeFromParent();
    }
}

TEST_F(NoticeTest, WithNoPopUpItKeepsToTheUpperPartOfTheScreen) {
    engine::Node* plate = Notice::show("No brooms left");
    ASSERT_NE(plate, nullptr);
    EXPECT_NEAR(worldRect(plate).minY(), 1024 * 0.72f, 0.5f);
}

// The popup frame: its five styles, the opening slides and the dim, touch
// swallowing, the close animations, and the one-close rule.

#include "game/flow/FlowWorld.h"

#include "engine/graphics/Menu.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/Label.h"
#include "game/ui/GameScrollView.h"
#include "game/ui/PopUp.h"

namespace {

// Puts popups on the flow world's layer, above a node the size of the screen that counts the
// touches reaching it, and runs the clock by hand to check geometry, timing and touch handling.
// SetUp builds the counting node, open() lays a popup over it, and a test reads how far
// touchesBehind moved to tell whether the popup let a touch through. The count runs on through a
// test unless the test resets it, so it is compared with a value taken before the tap. Tests that
// open one popup per table row take it off again before the next row, or it could take that row's
// touches.
class PopUpTest : public FlowWorld {
protected:
    void SetUp() override {
        FlowWorld::SetUp();
        // Something behind the popups that counts the touches reaching it.
        behind = engine::Node::create();
        behind->setContentSize({768, 1024});
        layer->addChild(behind, 0);
        engine::TouchListener l;
        l.priority = 10;
        // Counts touches as they begin, not as they end. If the count stands still after a tap,
        // something in front swallowed the touch.
        l.onBegan = [this](const engine::Touch&) {
            ++touchesBehind;
            return true;
        };
        engine::Director::getInstance().getTouchDispatcher().addListener(behind.get(), l);
    }
    // `height` is the popup's centre as a fraction of the screen height, and PopUp::create takes
    // it first, not last. Z order 20 puts the popup over `behind` at 0. The returned pointer keeps
    // the popup alive after it leaves the layer, so a test can still read its parent and position.
    std::shared_ptr<PopUp> open(int style, int animation, float height = 0.5f) {
        auto p = PopUp::create(height, style, animation);
        layer->addChild(p, 20);
        return p;
    }
    // Held here as well as by the layer, because the touch listener was registered with its raw
    // pointer.
    engine::NodePtr behind;
    int touchesBehind = 0;
};

} // namespace

TEST_F(PopUpTest, EachStyleHasItsBackgroundAndDimsAndSwallowsButTheTutorialScroll) {
    struct Case {
        int style;
        const char* background;
        float width, height;
        bool swallows;
    };
    const Case cases[] = {
        {PopUp::StyleSmall, "menu_popup_small.png", 600, 440, true},
        {PopUp::StyleBig, "menu_popup_big.png", 690, 760, true},
        {PopUp::StylePremium, "PopUpPremium.png", 690, 800, true},
        {PopUp::StyleTutorial, "ScrollTutorialFull.png", 560, 260, false},
        {PopUp::StyleScroll, "PopUpScroll.png", 690, 800, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.background);
        auto p = open(c.style, PopUp::OpenNone, 0.6f);
        ASSERT_TRUE(p->isBuilt());
        EXPECT_EQ(p->getBackground()->getSpriteFrameName(), c.background);
        EXPECT_EQ(p->getBackgroundSize(), engine::Size(c.width, c.height));
        // Centred at (0.5, 0.6) of the screen; positions are fractions of it.
        EXPECT_EQ(p->getRelativePosition({0.5f, 0.5f}), engine::Vec2(384, 1024 * 0.6f));
        // posX(0) is the left edge and posY(1) the top edge of the background. For the small style
        // that is 384 - 300 = 84 and 614.4 + 220 = 834.4.
        EXPECT_FLOAT_EQ(p->posX(0), 384 - c.width / 2);
        EXPECT_FLOAT_EQ(p->posY(1), 1024 * 0.6f + c.height / 2);
        // Dim and swallowing go together: the tutorial scroll, the one style that lets touches
        // through, has opacity 0 as well.
        EXPECT_EQ(p->getOpacity(), c.swallows ? PopUp::kFixedDim : 0);
        ASSERT_NE(p->getChildByTag(PopUp::kMenuTag), nullptr);
        EXPECT_EQ(p->getChildByTag(PopUp::kMenuTag)->getLocalZOrder(), PopUp::kMenuZ);

        const int before = touchesBehind;
        // The widest background, 690, starts at x = 39 and the lowest one ends at y = 214.4, so
        // this point is outside all five. A swallowed touch here shows that the popup blocks the
        // whole screen and not just its picture.
        tap({20, 20}); // far from the background
        EXPECT_EQ(touchesBehind - before, c.swallows ? 0 : 1);
        p->closePopUp(PopUp::CloseAtOnce);
        EXPECT_EQ(p->getParent(), nullptr);
    }
    // One opening sound per style, counted over the whole loop; it plays even with OpenNone, where
    // nothing slides.
    EXPECT_EQ(played(PopUp::kSoundIn), 5);
}

TEST_F(PopUpTest, OpeningSlidesAndTheDim) {
    struct Case {
        int animation;
        engine::Vec2 start, rest;
        uint8_t dimAtRest; // 0.3 s in
        uint8_t dimLater;  // 0.7 s in
    };
    // The short slide from the left rests left of the centre by 8% of the big background's width:
    // -0.08 * 690 = -55.2.
    const float shortStop = -0.08f * 690;
    // Positions are offsets of the whole popup from its place, so {0, 0} means arrived. From the
    // top, the dim is still 0 when the slide ends and comes in afterwards; the sideways slides
    // never dim, and OpenNone is dimmed from the start.
    const Case cases[] = {
        {PopUp::OpenFromTop, {0, 1024}, {0, 0}, 0, PopUp::kOpenedDim},
        {PopUp::OpenFromLeft, {-768, 0}, {0, 0}, 0, 0},
        {PopUp::OpenFromRight, {768, 0}, {0, 0}, 0, 0},
        {PopUp::OpenFromLeftShort, {-768, 0}, {shortStop, 0}, 0, 0},
        {PopUp::OpenNone, {0, 0}, {0, 0}, PopUp::kFixedDim, PopUp::kFixedDim},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animation);
        auto p = open(PopUp::StyleBig, c.animation);
        // Read before any time has run: the popup must already be off screen when it is added, or
        // it would flash at its final place for a frame.
        EXPECT_EQ(p->getPosition(), c.start);
        runFor(PopUp::kOpenSeconds);
        EXPECT_NEAR(p->getPositionX(), c.rest.x, 0.01);
        EXPECT_NEAR(p->getPositionY(), c.rest.y, 0.01);
        EXPECT_EQ(p->getOpacity(), c.dimAtRest);
        runFor(0.4);
        EXPECT_EQ(p->getOpacity(), c.dimLater);
        p->closePopUp(PopUp::CloseAtOnce);
    }
}

TEST_F(PopUpTest, CloseTypesAnimateThenLeave) {
    struct Case {
        int type;
        double seconds;          // until the popup is gone (or hidden)
        engine::Vec2 end;
        bool removed;
    };
    // The side closes travel two screen widths, while CloseHideLeft stops at -1.1 * 768 = -844.8
    // and stays on the layer. Types 0 and 3 have no animation and close at once.
    const Case cases[] = {
        {PopUp::CloseDown, 0.4, {0, -1024}, true},
        {PopUp::CloseUp, 0.3, {0, 1024}, true},
        {PopUp::CloseLeft, 0.5, {-2 * 768, 0}, true},
        {PopUp::CloseRight, 0.5, {2 * 768, 0}, true},
        {PopUp::CloseHideLeft, 0.1, {-1.1f * 768, 0}, false},
        {PopUp::CloseAtOnce, 0, {0, 0}, true},
        {0, 0, {0, 0}, true},
        {3, 0, {0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto p = open(PopUp::StyleSmall, PopUp::OpenNone);
        p->closePopUp(c.type);
        EXPECT_TRUE(p->isClosing());
        // Brackets the end of the animation by one frame on each side: a 0.3 s close is still on
        // the layer at about 0.283 s and gone at about 0.317 s. Closes with 0 seconds skip this,
        // so they must be finished when closePopUp returns.
        if (c.seconds > 0) {
            runFor(c.seconds - 1.0 / 60);
            EXPECT_EQ(p->getParent(), layer.get()) << "still leaving";
            runFor(2.0 / 60);
        }
        EXPECT_EQ(p->getParent() == nullptr, c.removed);
        EXPECT_NEAR(p->getPositionX(), c.end.x, 0.5);
        EXPECT_NEAR(p->getPositionY(), c.end.y, 0.5);
        // A hidden popup is still a child of the layer, so it has to be removed by hand before the
        // touch check below.
        if (!c.removed) p->removingPopUp();
        // Once gone, it no longer swallows anything.
        const int before = touchesBehind;
        tap({20, 20});
        EXPECT_EQ(touchesBehind - before, 1);
    }
}

TEST_F(PopUpTest, ACloseButtonTappedTwiceClosesOnceWithOneClick) {
    auto p = open(PopUp::StyleBig, PopUp::OpenNone);
    engine::MenuItem* close = p->addCloseButton(PopUp::CloseUp);
    // Without this wait the taps would fall in the popup's first moments, when it ignores them,
    // and nothing would close.
    runFor(PopUp::kIgnoreTapsSeconds);
    tap(close);
    tap(close);
    p->closePopUp(PopUp::CloseDown); // a late close request is ignored too
    EXPECT_EQ(played(PopUp::kSoundButton), 1);
    runFor(0.35);
    EXPECT_EQ(p->getParent(), nullptr);
    // The sign tells which request won: CloseUp ends at +1024, the late CloseDown would have ended
    // at -1024.
    EXPECT_NEAR(p->getPositionY(), 1024, 0.5); // it went up, as the button said
}

TEST_F(PopUpTest, ANegativeButtonTagClosesAtOnce) {
    auto p = open(PopUp::StyleBig, PopUp::OpenNone);
    // The number given to addCloseButton is the close type the button asks for. -7 is no such
    // type, and the popup must be gone right after the tap, with no time run.
    engine::MenuItem* close = p->addCloseButton(-7);
    runFor(PopUp::kIgnoreTapsSeconds);
    tap(close);
    EXPECT_EQ(p->getParent(), nullptr);
}

// A popup that opens by itself (the next level's popup after an unlock,
// the end of a level) takes no tap meant for what was there before it: none
// in its first 0.3 s, and never one that began before it appeared.
TEST_F(PopUpTest, APopUpIgnoresTapsInItsFirstMomentsAndTapsBegunBeforeIt) {
    struct Case {
        const char* what;
        int style;
        double after;      // seconds after the popup appeared
        bool begunBefore;  // the finger went down before it appeared
        bool pressed;
    };
    // 0.2 s and 0.35 s lie on either side of the 0.3 s limit. In the last row the lift comes well
    // after the limit, so only the early start of the touch can be what stops the press.
    const Case cases[] = {
        {"at once", PopUp::StyleBig, 0.0, false, false},
        {"0.2 s in", PopUp::StyleBig, 0.2, false, false},
        {"0.2 s in, small", PopUp::StyleSmall, 0.2, false, false},
        {"0.2 s in, prize", PopUp::StylePremium, 0.2, false, false},
        {"0.35 s in", PopUp::StyleBig, 0.35, false, true},
        {"0.35 s in, list", PopUp::StyleScroll, 0.35, false, true},
        {"begun before, lifted 0.5 s in", PopUp::StyleBig, 0.5, true, false},
    };
    auto& touch = engine::Director::getInstance().getTouchDispatcher();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const engine::Vec2 at{384, 300};
        touchesBehind = 0;
        if (c.begunBefore) touch.touchBegan(0, at);
        auto p = open(c.style, PopUp::OpenNone);
        int presses = 0;
        // Turns the fixed screen point into a fraction of this style's background, so the button
        // lies under the finger whatever the style. For the big one the bottom edge is at 512 -
        // 380 = 132, which gives (300 - 132) / 760, about 0.22.
        p->addButton("ButtonPlay.png", "ButtonPlay.png", {0.5f, (at.y - p->getBackgroundOrigin().y) / p->getBackgroundSize().height},
                     [&presses](engine::Node*) { ++presses; });
        runFor(c.after);
        if (!c.begunBefore) touch.touchBegan(0, at);
        touch.touchEnded(0, at);
        EXPECT_EQ(presses, c.pressed ? 1 : 0);
        // A tap that comes too early is ignored by the button but still swallowed, so it does not
        // fall through to what lies behind. Only the touch begun before the popup existed is
        // counted there.
        EXPECT_EQ(touchesBehind, c.begunBefore ? 1 : 0) << "what lies behind gets only its own touch";
        p->closePopUp(PopUp::CloseAtOnce);
        runFor(0.1);
    }
}

TEST_F(PopUpTest, NothingIsShownWhileLoading) {
    // Must be set before the popup is opened, since isBuilt() is already checked right after.
    game()->currentScene = SceneLoading;
    auto p = open(PopUp::StyleBig, PopUp::OpenFromTop);
    EXPECT_FALSE(p->isBuilt());
    EXPECT_FALSE(p->isVisible());
    p->addLabel("hidden", {0.5f, 0.5f}, 30); // the subclass may still fill it
    EXPECT_EQ(played(PopUp::kSoundIn), 0);
    // The middle of the screen, where the background would be: an unbuilt popup must not swallow
    // touches even there.
    tap({384, 512});
    EXPECT_EQ(touchesBehind, 1);
}

TEST_F(PopUpTest, BuildingBlocksSitAtFractionsOfTheBackground) {
    auto p = open(PopUp::StyleBig, PopUp::OpenNone);
    engine::Sprite* img = p->addImage("Star1.png", {0.25f, 0.75f}, PopUp::ImageStyle().scale(2, 0.5f).flip().tag(31));
    EXPECT_EQ(img->getPosition(), p->getRelativePosition({0.25f, 0.75f}));
    EXPECT_EQ(img->getLocalZOrder(), PopUp::kImageZ);
    EXPECT_TRUE(img->isFlippedX());
    EXPECT_EQ(p->getImage(31), img);

    engine::Label* label = p->addLabel("Hello", {0.1f, 0.5f}, 30, PopUp::LabelStyle().anchor({0, 0.5f}));
    EXPECT_EQ(label->getLocalZOrder(), PopUp::kLabelZ);
    EXPECT_FLOAT_EQ(label->getFontSize(), 30 * sizeM);
    // The shadow grows with the font size: 30 * 1.2 / 50 = 0.72, times sizeM.
    EXPECT_NEAR(label->getShadowOffset().x, 30 * 1.2f / 50 * sizeM, 1e-4);

    engine::MenuItem* button = p->addButton("ButtonBlue.png", "ButtonBlue.png", {0.5f, 0.2f}, nullptr,
                                            PopUp::ButtonStyle().tag(40).caption("Share", 45));
    EXPECT_EQ(button->getParent(), p->getMenu());
    EXPECT_NE(p->getImage(41), nullptr); // the caption, tag + 1
    auto* selected = static_cast<engine::MenuItemSprite*>(button)->getSelectedImageNode();
    EXPECT_EQ(selected->getColor(), PopUp::kPressedTint);

    p->addToggleButton("ButtonPlay.png", "ButtonPlay.png", {0.5f, 0.4f}, nullptr, PopUp::ToggleStyle().tag(50).state(1));
    EXPECT_EQ(p->getToggleState(50), 1);
    // No toggle has tag 51, and -1 is the answer for an unknown tag. It differs from the states 0
    // and 1, so the check after clearPopup can tell a removed toggle from one that is off.
    EXPECT_EQ(p->getToggleState(51), -1);

    p->clearPopup();
    // Clearing keeps two children and a usable, empty menu; the image, labels, button and toggle
    // added above are gone.
    EXPECT_EQ(p->getChildrenCount(), 2u);
    EXPECT_EQ(p->getMenu()->getChildrenCount(), 0u);
    EXPECT_EQ(p->getToggleState(50), -1);
}

// A popup drawn smaller keeps its content where it was on the background:
// every piece stays at its fraction of the scaled background, its centre
// stays, and what is added later lands at fractions of the smaller picture.
TEST_F(PopUpTest, ScaledContentKeepsItsFractionsOfTheBackground) {
    auto p = open(PopUp::StyleSmall, PopUp::OpenNone, 0.3f);
    // Centre and size are taken before scaling, as the reference for the checks below.
    const engine::Vec2 centre = p->getBackground()->getPosition();
    const engine::Size size = p->getBackgroundSize();
    engine::Sprite* img = p->addImage("Star1.png", {0.25f, 0.75f}, PopUp::ImageStyle().scale(2));
    // At 1.5 the label lies above the background's top edge; pieces outside the picture must move
    // with it too.
    engine::Label* label = p->addLabel("Hello", {0.1f, 1.5f}, 30);
    engine::MenuItem* button = p->addButton("ButtonBlue.png", "ButtonBlue.png", {0.5f, 0.2f}, nullptr,
                                            PopUp::ButtonStyle().tag(40));
    p->addToggleButton("ButtonPlay.png", "ButtonPlay.png", {0.8f, 0.4f}, nullptr, PopUp::ToggleStyle().tag(50));
    engine::Node* toggle = p->getToggles()->getChildren().front().get();

    p->scaleContent(0.5f);
    EXPECT_EQ(p->getBackground()->getPosition(), centre);
    EXPECT_FLOAT_EQ(p->getBackgroundSize().width, size.width * 0.5f);
    EXPECT_FLOAT_EQ(p->getBackgroundSize().height, size.height * 0.5f);
    struct Piece {
        engine::Node* node;
        engine::Vec2 at;
        float scale;
    };
    // The scales are the old ones times 0.5, so the image added at scale 2 ends at 1. Its place
    // moves towards the centre: x goes from 384 - 150 = 234 to 384 - 75 = 309.
    for (const Piece& piece : {Piece{img, {0.25f, 0.75f}, 1}, Piece{label, {0.1f, 1.5f}, 0.5f},
                               Piece{button, {0.5f, 0.2f}, 0.5f}, Piece{toggle, {0.8f, 0.4f}, 0.5f},
                               Piece{p->getBackground(), {0.5f, 0.5f}, 0.5f}}) {
        const engine::Vec2 want = p->getRelativePosition(piece.at);
        EXPECT_NEAR(piece.node->getPositionX(), want.x, 1e-3);
        EXPECT_NEAR(piece.node->getPositionY(), want.y, 1e-3);
        EXPECT_FLOAT_EQ(piece.node->getScaleY(), piece.scale);
    }
    engine::Sprite* later = p->addImage("Star1.png", {1, 1});
    // {1, 1} is the top right corner, half the scaled size from the centre and so a quarter of the
    // old size: 384 + 150 = 534 across and 307.2 + 110 = 417.2 up.
    EXPECT_NEAR(later->getPositionX(), centre.x + size.width / 4, 1e-3);
    EXPECT_NEAR(later->getPositionY(), centre.y + size.height / 4, 1e-3);
}

TEST_F(PopUpTest, TheScrollStyleListsRowsInItsArea) {
    auto p = open(PopUp::StyleScroll, PopUp::OpenNone);
    // Width and height are fractions of the background, giving a view of 552 by 480, while 2000 is
    // the height of the content in points.
    GameScrollView* list = p->createScrollableArea(0.8f, 0.6f, 2000);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getViewSize(), engine::Size(690 * 0.8f, 800 * 0.6f));
    // Rows near the top are drawn, rows far below are not.
    auto top = engine::Node::create();
    top->setContentSize({100, 50});
    // Content y runs upwards and the list starts at its top, so the view shows about 1520 to 2000:
    // the row at 1900 is inside it and the row at 100 far below.
    top->setPosition(0, 1900);
    auto bottom = engine::Node::create();
    bottom->setContentSize({100, 50});
    bottom->setPosition(0, 100);
    list->getContainer()->addChild(top);
    list->getContainer()->addChild(bottom);
    // The rows were added after the list was made, so their visibility is brought up to date here
    // before it is read.
    list->updatePagesAvailability();
    EXPECT_TRUE(top->isVisible());
    EXPECT_FALSE(bottom->isVisible());
    EXPECT_TRUE(list->isNodeVisible(top.get()));
}

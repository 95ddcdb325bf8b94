// Buttons: one press per tap, on release over the button; swallowed
// touches; the pressed look; disabled buttons; toggles; and buttons inside a
// scroll view.

#include "GraphicsSupport.h"

#include "engine/graphics/Menu.h"
#include "engine/graphics/ScrollView.h"

#include <vector>

using namespace engine;
using namespace gfxtest;

namespace {

// Sends raw touches to the Director's touch dispatcher and checks which item or listener ends up
// with them. A full-screen listener sits behind the menus: presses counts callbacks of the shared
// buttons, and behindTouches counts touches that got past the menus, so the two together show
// where a touch went. Both counters run on through a test, so later expectations are totals and
// not differences. Looks are read from node state such as visibility and scale, not from pixels.
TouchDispatcher& touches() { return Director::getInstance().getTouchDispatcher(); }

class MenuTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        writeSolid(path("Button.png"), 40, 20, {0, 0, 255});
        writeSolid(path("ButtonOn.png"), 40, 20, {0, 255, 0});
        // A listener behind every menu that records what reaches it.
        behind = Node::create();
        behind->setContentSize({kW, kH});
        scene()->addChild(behind, -10);
        TouchListener l;
        l.priority = 100;
        // Returning true claims the touch. Only the beginning is counted, so a full tap that gets
        // through adds exactly one.
        l.onBegan = [this](const Touch&) {
            ++behindTouches;
            return true;
        };
        touches().addListener(behind.get(), l);
    }
    // The item is not on the scene yet; the caller has to put it into a Menu. All buttons made
    // here share one counter, so a test that must tell two of them apart needs its own callback.
    std::shared_ptr<MenuItemImage> button(Vec2 at) {
        auto b = MenuItemImage::create("Button.png", "ButtonOn.png", [this](MenuItem*) { ++presses; });
        b->setPosition(at);
        return b;
    }
    // Began and ended use the same finger id and point, with no move between them, so the press
    // can't be cancelled on the way.
    void tap(Vec2 p) {
        touches().touchBegan(0, p);
        touches().touchEnded(0, p);
    }
    NodePtr behind;
    int behindTouches = 0;
    int presses = 0;
};

TEST_F(MenuTest, PressRunsOnceOnReleaseAndIsSwallowed) {
    auto menu = Menu::create({button({100, 100})});
    scene()->addChild(menu);
    touches().touchBegan(0, {105, 102});
    EXPECT_EQ(presses, 0); // not yet: only on release
    // A move of (3, 2) stays on the 40 × 20 picture, so the press must survive it.
    touches().touchMoved(0, {108, 104});
    touches().touchEnded(0, {108, 104});
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(behindTouches, 0);
    tap({30, 30}); // off the button: passes through
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(behindTouches, 1);
}

TEST_F(MenuTest, ReleaseOffTheButtonCancelsAndTheLookFollowsTheFinger) {
    auto b = button({100, 100});
    auto menu = Menu::create({b});
    scene()->addChild(menu);
    struct Step {
        bool move;
        Vec2 to;
        bool selectedAfter;
    };
    touches().touchBegan(0, {100, 100});
    EXPECT_TRUE(b->isSelected());
    EXPECT_TRUE(b->getSelectedImageNode()->isVisible());
    EXPECT_FALSE(b->getNormalImage()->isVisible());
    // Off, on, off again: the middle step shows that leaving the button does not end the press for
    // good, since coming back selects it again. The last step leaves the finger outside for the
    // release.
    for (const Step& s : {Step{true, {160, 160}, false}, Step{true, {101, 99}, true}, Step{true, {10, 10}, false}}) {
        touches().touchMoved(0, s.to);
        EXPECT_EQ(b->isSelected(), s.selectedAfter) << s.to.x;
        EXPECT_EQ(b->getSelectedImageNode()->isVisible(), s.selectedAfter);
    }
    touches().touchEnded(0, {10, 10});
    EXPECT_EQ(presses, 0);
    EXPECT_FALSE(b->isSelected());
    EXPECT_TRUE(b->getNormalImage()->isVisible());
}

TEST_F(MenuTest, DisabledItemsAndMenusLetTouchesThrough) {
    auto b = button({100, 100});
    auto menu = Menu::create({b});
    scene()->addChild(menu);
    // Each round turns off one switch and restores the one before, so every step up in
    // behindTouches comes from that switch alone: the item, then the menu, then the menu's
    // visibility.
    b->setEnabled(false);
    tap({100, 100});
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(behindTouches, 1);
    b->setEnabled(true);
    menu->setEnabled(false);
    tap({100, 100});
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(behindTouches, 2);
    menu->setEnabled(true);
    menu->setVisible(false);
    tap({100, 100});
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(behindTouches, 3);
}

TEST_F(MenuTest, PopupMenuAboveTakesTheTouchFirst) {
    int popupPresses = 0;
    auto under = Menu::create({button({100, 100})});
    scene()->addChild(under, 0);
    // This button counts for itself because button() would add to presses, and the test could not
    // tell which of the two ran.
    auto popupButton = MenuItemImage::create("Button.png", "", [&](MenuItem*) { ++popupPresses; });
    popupButton->setPosition(100, 100);
    auto popup = Menu::create({popupButton});
    // Both buttons cover the same rectangle, so position can't decide; the popup has the higher
    // z-order, 20 against 0.
    scene()->addChild(popup, 20);
    tap({100, 100});
    EXPECT_EQ(popupPresses, 1);
    EXPECT_EQ(presses, 0);
}

TEST_F(MenuTest, ToggleShowsTheNextItemBeforeItsCallback) {
    std::vector<int> seen;
    auto on = MenuItemImage::create("Button.png", "");
    auto off = MenuItemImage::create("ButtonOn.png", "");
    // The callback is handed the toggle itself as a MenuItem, which makes the downcast valid.
    auto toggle = MenuItemToggle::create([&](MenuItem* m) { seen.push_back(static_cast<MenuItemToggle*>(m)->getSelectedIndex()); },
                                         {on, off});
    toggle->setPosition(100, 100);
    scene()->addChild(Menu::create({toggle}));
    EXPECT_EQ(toggle->getSelectedIndex(), 0);
    EXPECT_EQ(toggle->getContentSize(), Size(40, 20));
    tap({100, 100});
    tap({100, 100});
    // The index starts at 0, so the first tap moves to 1 and the second wraps to 0. Were the
    // callback run before the change, this would read 0, 1.
    EXPECT_EQ(seen, (std::vector<int>{1, 0}));
    toggle->setSelectedIndex(1);
    EXPECT_TRUE(off->isVisible());
    EXPECT_FALSE(on->isVisible());
    toggle->setSelectedIndex(7); // ignored
    EXPECT_EQ(toggle->getSelectedIndex(), 1);
    EXPECT_EQ(seen.size(), 2u); // setting the index runs no callback
}

TEST_F(MenuTest, CallbackMayRemoveItsOwnMenu) {
    std::shared_ptr<Menu> menu;
    // The menu is captured by reference because it is created only after the item. Inside the
    // callback both the scene's hold and the test's handle on the menu go away, while the touch is
    // still being handled.
    auto b = MenuItemImage::create("Button.png", "", [&](MenuItem*) {
        ++presses;
        menu->removeFromParent();
        menu.reset();
    });
    b->setPosition(100, 100);
    menu = Menu::create({b});
    // Without this the test's own handle would keep the item alive, and the case of a button
    // losing its owners during its callback would not be covered.
    b.reset();
    scene()->addChild(menu);
    tap({100, 100});
    EXPECT_EQ(presses, 1);
    tap({100, 100});
    EXPECT_EQ(presses, 1);
    // The total of one belongs to the second tap: the first was swallowed by the menu, and once
    // removed the menu claims nothing.
    EXPECT_EQ(behindTouches, 1);
}

TEST_F(MenuTest, LabelItemGrowsWhilePressed) {
    // A bare node is enough as the label; its content size gives the item something to hit.
    auto text = Node::create();
    text->setContentSize({50, 20});
    auto item = MenuItemLabel::create(text, [this](MenuItem*) { ++presses; });
    item->setPosition(100, 100);
    scene()->addChild(Menu::create({item}));
    touches().touchBegan(0, {100, 100});
    EXPECT_FLOAT_EQ(item->getScale(), 1.2f);
    touches().touchEnded(0, {100, 100});
    EXPECT_FLOAT_EQ(item->getScale(), 1.0f);
    EXPECT_EQ(presses, 1);
}

TEST_F(MenuTest, ButtonsInAScrollViewOnlyThroughItsWindowAndNotWhileDragging) {
    // A 100 × 60 window at (50, 50) onto a 100 × 300 list.
    auto view = ScrollView::create({100, 60});
    view->setPosition(50, 50);
    view->setInnerSize({100, 300});
    auto inside = button({50, 20});   // visible: world (100, 70)
    auto hidden = button({50, 200});  // outside the window: world (100, 250)
    auto menu = Menu::create({inside, hidden});
    menu->setContentSize({100, 300});
    view->getContainer()->addChild(menu);
    scene()->addChild(view);
    // With no offset, list coordinates become world coordinates by adding (50, 50). The window
    // then covers y 50 to 110, which leaves the second button at y 250 outside.
    view->setContentOffset({0, 0});
    tap({100, 70});
    EXPECT_EQ(presses, 1);
    tap({100, 250});
    EXPECT_EQ(presses, 1);

    // A drag that starts on a button scrolls the list and presses nothing.
    touches().touchBegan(0, {100, 70});
    // The first move is 5 units and still on the button; the second brings the total to 30.
    // Dragging is checked before the release, while the finger is still down.
    touches().touchMoved(0, {100, 65});
    touches().touchMoved(0, {100, 40});
    EXPECT_TRUE(view->isDragging());
    touches().touchEnded(0, {100, 40});
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(inside->isSelected());
}

} // namespace

/*
 * Adds three things to the engine's scroll view: a vertical list setup, tests of which nodes meet
 * the window, and a flag telling a drag from a tap. The tests convert a node's box into window
 * coordinates first. The flag is fed by a touch listener that lives from onEnter() to onExit().
 */
#include "game/ui/GameScrollView.h"

#include "engine/core/Director.h"

#include <cmath>

std::shared_ptr<GameScrollView> GameScrollView::create(engine::Size viewSize, float contentHeight) {
    auto v = std::make_shared<GameScrollView>();
    v->setViewSize(viewSize);
    v->setDirection(Direction::Vertical);
    auto content = engine::Node::create();
    v->setContainer(content);
    // A height of zero or less falls back to the window's height, which leaves nothing to scroll.
    v->setInnerSize({viewSize.width, contentHeight > 0 ? contentHeight : viewSize.height});
    v->scrollToTop();
    return v;
}

GameScrollView::GameScrollView() = default;

void GameScrollView::scrollToTop() { setContentOffset(minContainerOffset()); }

engine::Rect GameScrollView::boxInView(const engine::Node* node) const {
    engine::Rect b = node->getBoundingBox(); // in the container's coordinates
    engine::Vec2 off = getContentOffset();
    const float zoom = getContainer() ? getContainer()->getScaleY() : 1;
    // With offset -600 and no zoom, a row at y 450 lands at -150: outside a 400-point window, yet
    // within the widened one.
    return {b.minX() * zoom + off.x, b.minY() * zoom + off.y, b.size.width * zoom, b.size.height * zoom};
}

bool GameScrollView::isNodeInView(const engine::Node* node) const {
    if (!node) return false;
    engine::Size view = getViewSize();
    // For a 400-point window this spans -200 to 600.
    return boxInView(node).intersects({0, -view.height / 2, view.width, 2 * view.height});
}

bool GameScrollView::isNodeVisible(const engine::Node* node) const {
    if (!node) return false;
    engine::Size view = getViewSize();
    return boxInView(node).intersects({0, 0, view.width, view.height});
}

void GameScrollView::updatePagesAvailability() {
    engine::Node* content = getContainer();
    if (!content) return;
    // This sets visibility both ways, so a child hidden for another reason reappears when in view.
    // Call it again after the content moves.
    for (const auto& child : content->getChildren()) child->setVisible(isNodeInView(child.get()));
}

void GameScrollView::onEnter() {
    engine::ScrollView::onEnter();
    // A second onEnter() without an onExit() must not add a second listener.
    if (watch_) return;
    // Watches the finger without claiming anything from the view or the rows.
    engine::TouchListener l;
    l.priority = kDefaultPriority - 1;
    l.swallow = false;
    l.onBegan = [this](const engine::Touch& t) {
        // A new touch starts clean even when it lands outside the window.
        scrolling_ = false;
        return worldViewRect().contains(t.location);
    };
    l.onMoved = [this](const engine::Touch& t) {
        // Once set, the flag stays for the rest of the touch, even if the finger slows down.
        if (std::fabs(t.location.y - t.previousLocation.y) > kScrollStep) scrolling_ = true;
    };
    l.onEnded = [this](const engine::Touch&) { scrolling_ = false; };
    l.onCancelled = [this](const engine::Touch&) { scrolling_ = false; };
    watch_ = engine::Director::getInstance().getTouchDispatcher().addListener(this, std::move(l));
}

void GameScrollView::onExit() {
    // The callbacks capture this, so the listener goes when the view leaves; the reset lets the
    // next onEnter() register again.
    if (watch_) {
        engine::Director::getInstance().getTouchDispatcher().removeListener(watch_);
        watch_.reset();
    }
    engine::ScrollView::onExit();
}

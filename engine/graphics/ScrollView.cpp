/*
 * Scrolls a container node inside a clipped window by finger, by glide or by request. The
 * container's position is the only scroll state, and clamp() defines its legal range for every way
 * of moving it. A touch runs through onBegan, onMoved and onEnded, which share tracking_,
 * dragging_ and velocity_; release hands the last velocity to update(), which runs each frame
 * until the list is slow and within bounds. The touch listener exists only between onEnter and
 * onExit.
 */
#include "engine/graphics/ScrollView.h"

#include "engine/core/Director.h"
#include "engine/graphics/Menu.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Gliding after release: speed lost per second (a fraction), and the speed
// below which the list stops.
constexpr float kFriction = 6.0f;
constexpr float kStopSpeed = 8.0f;
// Springing back into bounds: fraction of the distance closed per second.
constexpr float kSpring = 12.0f;
} // namespace

ScrollView::ScrollView() {
    container_ = Node::create();
    addChild(container_);
}

ScrollView::~ScrollView() = default;

std::shared_ptr<ScrollView> ScrollView::create(Size viewSize, NodePtr container) {
    auto s = std::make_shared<ScrollView>();
    s->setContentSize(viewSize);
    if (container) s->setContainer(std::move(container));
    return s;
}

void ScrollView::setContainer(NodePtr container) {
    // A null container is ignored, so container_ is never null after construction and the other
    // methods use it unchecked.
    if (!container) return;
    if (container_) removeChild(container_.get());
    container_ = std::move(container);
    container_->setAnchorPoint({0, 0});
    addChild(container_);
    // The new container may arrive with a position outside the range its size allows.
    container_->setPosition(clamp(container_->getPosition()));
}

void ScrollView::setInnerSize(Size s) {
    container_->setContentSize(s);
    container_->setPosition(clamp(container_->getPosition()));
}

Size ScrollView::getInnerSize() const { return container_->getContentSize(); }

Vec2 ScrollView::minContainerOffset() const {
    const Size view = getContentSize(), inner = container_->getContentSize();
    // A 300 high view over an 800 high container gives -500, the offset that shows the top. If the
    // container is smaller than the view the minimum is 0, equal to the maximum, so it rests at
    // the bottom left. The container's scale counts, since it changes the space covered.
    return {std::min(0.0f, view.width - inner.width * container_->getScaleX()),
            std::min(0.0f, view.height - inner.height * container_->getScaleY())};
}

Vec2 ScrollView::maxContainerOffset() const { return {0, 0}; }

Vec2 ScrollView::clamp(Vec2 o) const {
    const Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    return {std::clamp(o.x, lo.x, hi.x), std::clamp(o.y, lo.y, hi.y)};
}

Vec2 ScrollView::getContentOffset() const { return container_->getPosition(); }

void ScrollView::setContentOffset(Vec2 offset, float seconds) {
    offset = clamp(offset);
    // An earlier glide must end first, or it would go on moving the container after the new offset
    // is set.
    container_->stopActionByTag(kGlideTag);
    if (seconds > 0 && std::isfinite(seconds)) {
        auto move = MoveTo::create(seconds, offset);
        move->setTag(kGlideTag);
        container_->runAction(move);
    } else {
        container_->setPosition(offset);
    }
}

Rect ScrollView::worldViewRect() const {
    const Size s = getContentSize();
    const Affine m = nodeToWorldTransform();
    // All four corners are transformed because the view may be rotated or mirrored. The result is
    // the upright box around them, which is larger than the window itself when it is rotated.
    const Vec2 pts[4] = {m.apply({0, 0}), m.apply({s.width, 0}), m.apply({s.width, s.height}), m.apply({0, s.height})};
    float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
    for (const Vec2& p : pts) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void ScrollView::listen() {
    auto& td = Director::getInstance().getTouchDispatcher();
    if (listener_) td.removeListener(listener_);
    TouchListener l;
    l.priority = priority_;
    l.swallow = false;
    l.onBegan = [this](const Touch& t) { return onBegan(t); };
    l.onMoved = [this](const Touch& t) { onMoved(t); };
    l.onEnded = [this](const Touch& t) { onEnded(t); };
    // A cancelled touch ends like a released one, so a list left beyond its bounds still springs
    // back.
    l.onCancelled = [this](const Touch& t) { onEnded(t); };
    listener_ = td.addListener(this, std::move(l));
}

void ScrollView::onEnter() {
    Node::onEnter();
    listen();
}

void ScrollView::onExit() {
    if (listener_) Director::getInstance().getTouchDispatcher().removeListener(listener_);
    listener_.reset();
    tracking_ = dragging_ = false;
    Node::onExit();
}

void ScrollView::setTouchPriority(int p) {
    priority_ = p;
    // The live listener is changed in place; without one, the stored value is used by the next
    // listen().
    if (listener_) listener_->priority = p;
}

bool ScrollView::onBegan(const Touch& t) {
    // One finger at a time: while a touch is tracked, further ones are refused, and onMoved and
    // onEnded compare the id.
    if (!touchEnabled_ || tracking_ || !worldViewRect().contains(t.location)) return false;
    tracking_ = true;
    dragging_ = false;
    touchId_ = t.id;
    velocity_ = {};
    lastMove_ = t.location;
    lastMoveTime_ = Director::getInstance().getScheduler().now();
    // Pressing catches a moving list. Both kinds of motion have to stop, the update() glide here
    // and the tagged MoveTo below, or they would pull against the finger.
    if (moving_) {
        unscheduleUpdate();
        moving_ = false;
    }
    container_->stopActionByTag(kGlideTag);
    return true;
}

void ScrollView::cancelMenusInside(Node* n) {
    for (const auto& c : n->getChildren()) {
        if (auto* m = dynamic_cast<Menu*>(c.get())) m->cancelTracking();
        cancelMenusInside(c.get());
    }
}

void ScrollView::onMoved(const Touch& t) {
    if (!tracking_ || t.id != touchId_) return;
    if (!dragging_) {
        if (t.location.distance(t.startLocation) < kDragThreshold) return;
        dragging_ = true;
        cancelMenusInside(container_.get());
    }
    // Finger movement in our own space (we may be scaled).
    const Affine inv = nodeToWorldTransform().inverse();
    // Subtracting two converted points cancels the view's position and leaves only the movement.
    // In a view scaled by 2, a finger moving 10 world units shifts the list by 5.
    Vec2 d = inv.apply(t.location) - inv.apply(lastMove_);
    lastMove_ = t.location;
    if (direction_ == Direction::Vertical) d.x = 0;
    if (direction_ == Direction::Horizontal) d.y = 0;
    Vec2 o = container_->getPosition() + d;
    if (!bounceable_) {
        o = clamp(o);
    } else {
        // Past the ends the list follows the finger at half speed.
        const Vec2 c = clamp(o);
        o = c + (o - c) * 0.5f;
    }
    container_->setPosition(o);
    const double now = Director::getInstance().getScheduler().now();
    const double dt = now - lastMoveTime_;
    // Two moves at the same clock time would divide by zero, so the former velocity stands. As d
    // has already lost the locked axis, the glide keeps to the allowed direction too.
    if (dt > 1e-6) velocity_ = d / static_cast<float>(dt);
    lastMoveTime_ = now;
}

void ScrollView::onEnded(const Touch& t) {
    if (!tracking_ || t.id != touchId_) return;
    tracking_ = false;
    const bool wasDragging = dragging_;
    dragging_ = false;
    touchId_ = -1;
    const Vec2 o = container_->getPosition();
    // A plain tap within bounds needs no motion. A tap that caught the list beyond its bounds
    // does: onBegan zeroed the velocity, so update() only springs it back.
    if (!wasDragging && clamp(o) == o) return;
    // Glide (and spring back) in a per-frame update that stops itself.
    moving_ = true;
    scheduleUpdate();
}

void ScrollView::update(float dt) {
    if (!moving_) {
        unscheduleUpdate();
        return;
    }
    Vec2 o = container_->getPosition() + velocity_ * dt;
    // At 60 frames a second the factor is 1 - 6/60 = 0.9. The floor of 0 keeps a frame longer than
    // a sixth of a second from reversing the motion.
    velocity_ = velocity_ * std::max(0.0f, 1 - kFriction * dt);
    const Vec2 c = clamp(o);
    if (!(c == o)) {
        if (!bounceable_) {
            o = c;
            velocity_ = {};
        } else {
            // A sixtieth of a second closes 12/60 = 0.2 of the gap, so 50 points beyond the edge
            // become 40. The cap at 1 stops a long frame from throwing the list past the edge.
            o = o + (c - o) * std::min(1.0f, kSpring * dt);
            velocity_ = velocity_ * 0.5f;
            // Closing a fraction each frame only approaches the edge, and the stop test below
            // needs the list exactly within bounds.
            if (o.distance(c) < 0.5f) o = c;
        }
    }
    container_->setPosition(o);
    if (velocity_.length() < kStopSpeed && clamp(o) == o) {
        moving_ = false;
        velocity_ = {};
        unscheduleUpdate();
    }
}

void ScrollView::beforeChildren(Renderer& r, const DrawState&) {
    if (clipping_) r.pushClip(worldViewRect());
}

void ScrollView::afterChildren(Renderer& r, const DrawState&) {
    if (clipping_) r.popClip();
}

} // namespace engine

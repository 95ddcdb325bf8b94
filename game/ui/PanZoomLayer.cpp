/*
 * Turns touches and wheel notches into a position and scale for the layer. The touch methods
 * record the fingers and hand their movement to dragBy or pinch, while update turns the movement
 * per frame into a glide speed and plays it out after release. Dragging and pinching may leave the
 * map outside its limits; springBack brings it home once the last finger lifts or the glide stops.
 */
#include "game/ui/PanZoomLayer.h"

#include "engine/actions/Action.h"
#include "engine/actions/Ease.h"
#include "engine/core/Director.h"

#include <algorithm>
#include <cmath>

using namespace engine;

namespace {

float clampf(float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); }

} // namespace

std::shared_ptr<PanZoomLayer> PanZoomLayer::create() { return std::make_shared<PanZoomLayer>(); }

PanZoomLayer::PanZoomLayer() {
    setAnchorPoint({0, 0});
    if (Director::exists()) {
        Size v = Director::getInstance().getVisibleSize();
        bounds_ = {0, 0, v.width, v.height};
    }
}

PanZoomLayer::~PanZoomLayer() = default;

void PanZoomLayer::onEnter() {
    Layer::onEnter();
    // Entering twice without an exit must not add a second listener, which would count the same
    // movement twice.
    if (listener_) return;
    TouchListener l;
    l.priority = kTouchPriority;
    l.swallow = false;
    l.onBegan = [this](const Touch& t) { return touchBegan(t.id, t.location); };
    l.onMoved = [this](const Touch& t) { touchMoved(t.id, t.location); };
    l.onEnded = [this](const Touch& t) { touchEnded(t.id, t.location); };
    l.onCancelled = [this](const Touch& t) { touchEnded(t.id, t.location); };
    listener_ = Director::getInstance().getTouchDispatcher().addListener(this, std::move(l));
}

void PanZoomLayer::onExit() {
    if (listener_) {
        Director::getInstance().getTouchDispatcher().removeListener(listener_);
        listener_.reset();
    }
    // Fingers still down cannot report their lift once the listener is gone. A leftover entry
    // would make the next single touch look like a pinch.
    fingers_.clear();
    touched_ = pinching_ = dragged_ = false;
    wantUpdates(false);
    Layer::onExit();
}

// ------------------------------------------------------------------ geometry

Vec2 PanZoomLayer::toParent(Vec2 world) const {
    // Movement is measured in the parent's space because the layer's own space shifts as it is
    // dragged.
    const Node* p = getParent();
    return p ? p->convertToNodeSpace(world) : world;
}

Size PanZoomLayer::scaledSize() const {
    const Size c = getContentSize();
    return {c.width * getScaleX(), c.height * getScaleY()};
}

float PanZoomLayer::overshootX(float x) const {
    const float w = scaledSize().width;
    // With bounds from 0 to 1000 and a scaled map 2000 wide, x = 30 leaves a gap of 30 on the
    // left, and x = -1040 leaves one of 40 on the right.
    return std::max({0.0f, x - bounds_.minX(), bounds_.maxX() - (x + w)});
}

float PanZoomLayer::overshootY(float y) const {
    const float h = scaledSize().height;
    return std::max({0.0f, y - bounds_.minY(), bounds_.maxY() - (y + h)});
}

Vec2 PanZoomLayer::clampToBounds(Vec2 p) const {
    const Size s = scaledSize();
    auto axis = [](float v, float lo, float hi, float boundMin, float boundSize, float mapSize) {
        if (lo > hi) return boundMin + (boundSize - mapSize) / 2; // smaller than the bounds: centred
        return clampf(v, lo, hi);
    };
    // The lowest position puts the far edge on the bounds' far edge. For a map 2000 wide in bounds
    // 0 to 1000, x stays within -1000 and 0; a map 600 wide is centred at 200.
    return {axis(p.x, bounds_.maxX() - s.width, bounds_.minX(), bounds_.minX(), bounds_.size.width, s.width),
            axis(p.y, bounds_.maxY() - s.height, bounds_.minY(), bounds_.minY(), bounds_.size.height, s.height)};
}

// If the maximum is set below the minimum, the minimum wins.
float PanZoomLayer::clampScale(float s) const { return clampf(s, minScale_, std::max(minScale_, maxScale_)); }

bool PanZoomLayer::outOfLimits() const {
    const float s = getScaleX();
    // The small tolerances keep rounding errors from starting a spring.
    if (std::fabs(clampScale(s) - s) > 1e-4f) return true;
    const Vec2 p = getPosition();
    return clampToBounds(p).distance(p) > 0.01f;
}

void PanZoomLayer::zoomAbout(Vec2 focus, float factor) {
    // Written this way round, the test turns away NaN as well as zero and negative factors.
    if (!(factor > 0)) return;
    const float s0 = getScaleX();
    const float s1 = clampScale(s0 * factor);
    if (s0 <= 0) return;
    // The map point under the focus is found at the old scale and put back there at the new one.
    // From position 0 and scale 1, a factor of 1.1 about 100 moves the map to -10.
    const Vec2 local = (focus - getPosition()) / s0;
    setScale(s1);
    setPosition(focus - local * s1);
}

// ------------------------------------------------------------------- motion

void PanZoomLayer::setLocked(bool on) {
    locked_ = on;
    if (on) speed_ = {};
}

void PanZoomLayer::stopMotion() {
    stopActionByTag(kSpringTag);
    speed_ = {};
}

void PanZoomLayer::springBack() {
    stopActionByTag(kSpringTag);
    speed_ = {};
    const float s0 = getScaleX();
    const float s1 = clampScale(s0);
    Vec2 target = getPosition();
    // A scale outside its limits is corrected about the centre of the bounds, so the middle of the
    // view stays put as far as the edges allow.
    if (s0 > 0 && s1 != s0) {
        const Vec2 focus{bounds_.midX(), bounds_.midY()};
        const Vec2 local = (focus - target) / s0;
        target = focus - local * s1;
    }
    // Where the map may stand once it has its final scale.
    const float keep = getScaleX();
    // clampToBounds measures the map with its current scale, so the final scale is set just for
    // that call. The old one returns before the animation, which has to start from it.
    setScale(s1);
    target = clampToBounds(target);
    setScale(keep);
    if (target.distance(getPosition()) < 0.01f && s1 == s0) return;
    auto spring = EaseSineOut::create(Spawn::of(MoveTo::create(recovery_, target), ScaleTo::create(recovery_, s1)));
    // The tag lets stopMotion and a later springBack find and stop this action.
    spring->setTag(kSpringTag);
    runAction(spring);
}

void PanZoomLayer::wantUpdates(bool on) {
    // updating_ remembers the current state, so repeated calls do not schedule or unschedule
    // twice.
    if (on == updating_) return;
    updating_ = on;
    if (on) scheduleUpdate();
    else unscheduleUpdate();
}

void PanZoomLayer::dragBy(Vec2 delta) {
    // The margin comes from the width and serves both axes: 4000 points at scale 1 give 100.
    const float margin = getContentSize().width * kEdgeMargin * getScaleX();
    Vec2 p = getPosition();
    // Each axis on its own: a step that would pull an edge further inside
    // the screen moves at the rubber ratio, and not at all past the margin.
    float x = p.x + delta.x;
    // Only a step that widens the gap is slowed. With the ratio at 0.5, a pull of 20 outwards
    // moves the map 10, while a pull back inwards counts in full.
    if (overshootX(x) > overshootX(p.x)) {
        x = p.x + delta.x * rubber_;
        if (overshootX(x) > margin) x = p.x;
    }
    float y = p.y + delta.y;
    if (overshootY(y) > overshootY(p.y)) {
        y = p.y + delta.y * rubber_;
        if (overshootY(y) > margin) y = p.y;
    }
    // The glide speed is built from what the map really moved, after the rubber effect, not from
    // the finger's path.
    frameStep_ += Vec2{x - p.x, y - p.y};
    setPosition(x, y);
}

void PanZoomLayer::pinch(Vec2 a0, Vec2 b0, Vec2 a1, Vec2 b1) {
    const float d0 = a0.distance(b0), d1 = a1.distance(b1);
    const float s0 = getScaleX();
    if (d0 <= 0 || s0 <= 0) return;
    // A jump of the finger distance is a touch glitch, not a pinch.
    const float s1 = std::fabs(d1 - d0) < kPinchJump ? clampScale(s0 * d1 / d0) : s0;
    const Vec2 mid0 = (a0 + b0) / 2, mid1 = (a1 + b1) / 2;
    // The map point under the old midpoint is carried to the new one, so two fingers pan as they
    // zoom. Going from 200 to 220 points apart at scale 1 gives 1.1.
    const Vec2 local = (mid0 - getPosition()) / s0;
    setScale(s1);
    setPosition(mid1 - local * s1);
}

// Speeds are in points per frame, and the elapsed time is not used.
void PanZoomLayer::update(float) {
    if (touched_) {
        if (!pinching_) {
            // The glide speed follows the fingers: half of this frame's step.
            const Vec2 p = getPosition();
            // A step of 30 gives a speed of 15. A finger that rests for a frame has a step of 0,
            // so lifting it then leaves no glide.
            speed_.x = overshootX(p.x) > 0 ? 0 : clampf(frameStep_.x * 0.5f, -kMaxSpeed, kMaxSpeed);
            speed_.y = overshootY(p.y) > 0 ? 0 : clampf(frameStep_.y * 0.5f, -kMaxSpeed, kMaxSpeed);
        }
        frameStep_ = {};
        return;
    }
    frameStep_ = {};
    if (speed_.x == 0 && speed_.y == 0) {
        wantUpdates(false);
        return;
    }
    Vec2 p = getPosition() + speed_;
    setPosition(p);
    bool hitEdge = false;
    // Speed falls from 15 to 14.4 and so on; below 0.05 it is cut to 0 so that the glide ends.
    speed_ = speed_ * kFriction;
    if (std::fabs(speed_.x) < 0.05f) speed_.x = 0;
    if (std::fabs(speed_.y) < 0.05f) speed_.y = 0;
    if (overshootX(p.x) > 0) speed_.x = 0, hitEdge = true;
    if (overshootY(p.y) > 0) speed_.y = 0, hitEdge = true;
    if (speed_.x == 0 && speed_.y == 0) {
        wantUpdates(false);
        // One axis may hit its edge frames before the other runs out of speed, and hitEdge knows
        // only this frame, so the limits are checked too.
        if (hitEdge || outOfLimits()) springBack();
    }
}

// -------------------------------------------------------------------- input

bool PanZoomLayer::touchBegan(int id, Vec2 at) {
    if (locked_) return false;
    // Only the first finger starts a new gesture; later ones add to the same distance and drag
    // state.
    if (fingers_.empty()) {
        downAt_ = at;
        travelled_ = 0;
        dragged_ = false;
        wasTap_ = false;
        frameStep_ = {};
    }
    stopMotion();
    fingers_[id] = at;
    touched_ = true;
    pinching_ = fingers_.size() >= 2;
    wantUpdates(true);
    return true;
}

void PanZoomLayer::touchMoved(int id, Vec2 at) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    const Vec2 before = it->second;
    it->second = at;
    travelled_ += before.distance(at);
    if (travelled_ > kDragDistance) dragged_ = true;
    // The finger's place is stored before this check, so unlocking in the middle of a gesture does
    // not make the map jump.
    if (locked_) return;
    if (fingers_.size() >= 2) {
        pinching_ = true;
        // The first two fingers pinch; the one that moved has its old place.
        auto a = fingers_.begin();
        auto b = std::next(a);
        const Vec2 a1 = toParent(a->second), b1 = toParent(b->second);
        const Vec2 a0 = a->first == id ? toParent(before) : a1;
        const Vec2 b0 = b->first == id ? toParent(before) : b1;
        if (a->first == id || b->first == id) pinch(a0, b0, a1, b1);
        return;
    }
    dragBy(toParent(at) - toParent(before));
}

void PanZoomLayer::touchEnded(int id, Vec2 at) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    travelled_ += it->second.distance(at);
    fingers_.erase(it);
    // With one finger left after a pinch, the gesture goes on as a drag.
    if (!fingers_.empty()) {
        pinching_ = fingers_.size() >= 2;
        return;
    }
    touched_ = false;
    pinching_ = false;
    // The distance is the length of the path: 160 points out and 160 back make 320, which is no
    // tap.
    wasTap_ = travelled_ < kTapDistance;
    dragged_ = false;
    if (locked_) {
        speed_ = {};
        return;
    }
    if (outOfLimits()) {
        springBack();
        return;
    }
    // If there is speed left, updates stay on and play the glide.
    if (speed_.x == 0 && speed_.y == 0) wantUpdates(false);
}

void PanZoomLayer::mouseWheel(Vec2 at, float notches) {
    if (locked_ || touched_ || notches == 0) return;
    stopMotion();
    zoomAbout(toParent(at), std::pow(kWheelStep, notches));
    // Wheel zoom has no lift to end it, so the position is put within the bounds at once.
    setPosition(clampToBounds(getPosition()));
}

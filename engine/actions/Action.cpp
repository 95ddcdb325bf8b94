/*
 * Runs timed and instant changes on a Node: motion, scale, turn, fade, tint and callbacks, alone
 * or in nested groups. A finite action's step() adds up time and hands update() a fraction from 0
 * to 1. The groups turn that fraction back into local time and drive their children through
 * startWithTarget(), update() and stop(), not step(), so a child's own elapsed_ plays no part
 * there. startWithTarget() must come before update(), since it captures the node's starting values
 * and resets progress. The nextEventAfter() family works out when something next starts or ends.
 */
#include "engine/actions/Action.h"

#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Slack for comparing times: frame steps added up, or durations summed into start times, can land
// a hair short of the exact end and must still count as reached.
constexpr double kEps = 1e-6;
float clamp01(double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); }
// Needs t within 0 to 1, as nothing clamps the result to a byte. Halves round away from zero: 255
// to 0 at t = 0.5 gives 127.5, so 128.
uint8_t lerp8(uint8_t a, uint8_t b, float t) {
    return static_cast<uint8_t>(std::lround(a + (static_cast<float>(b) - a) * t));
}
// For sums that may leave the byte range: 300 becomes 255 and -20 becomes 0 instead of wrapping
// round.
uint8_t clamp8(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }
} // namespace

// ------------------------------------------------------------------ base

void Action::startWithTarget(Node* target) {
    target_ = target;
    // Clearing the flag lets one object run again; Repeat and RepeatForever stop and restart their
    // inner action every round.
    stopped_ = false;
}

// Only raises a flag. The groups test it after updating a child, because a callback inside that
// child may have stopped the whole group.
void Action::stop() { stopped_ = true; }

void FiniteTimeAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    done_ = false;
}

void FiniteTimeAction::step(double dt) {
    elapsed_ += dt;
    double t = duration_ <= 0 ? 1.0 : elapsed_ / duration_;
    // Snaps to exactly 1, which instants and groups rely on to finish. A zero duration gets here
    // on its first step, even with dt = 0.
    if (elapsed_ >= duration_ - kEps) t = 1.0;
    update(clamp01(t));
    // Set after update(), so the final state has been applied before the action reports that it is
    // done.
    if (t >= 1.0) done_ = true;
}

bool FiniteTimeAction::isDone() const { return done_; }

// Takes the time as an argument instead of reading elapsed_, because a group asks its children
// with a local time of its own. A plain action has one event, its end; from there on the answer is
// kNever.
double FiniteTimeAction::nextEventAfter(double localTime) const {
    return localTime < duration_ - kEps ? duration_ : kNever;
}

double FiniteTimeAction::timeToNextEvent() const {
    if (done_) return 0;
    double next = nextEventAfter(elapsed_);
    if (next == kNever) return 0; // due now: ends in the next step
    return std::max(0.0, next - elapsed_);
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // Rearms the instant, so that it fires once in each round of a repeat.
    performed_ = false;
}

void ActionInstant::update(float t) {
    // Fires only at the full fraction, and the latch keeps further updates at 1 from firing it
    // again.
    if (!performed_ && t >= 1.0f) {
        performed_ = true;
        perform();
    }
}

// ------------------------------------------------------------ composites

std::shared_ptr<Sequence> Sequence::create(std::vector<FiniteActionPtr> actions) {
    // Null entries are dropped here, since the constructor and the update loop dereference each
    // child unchecked.
    actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
    return std::shared_ptr<Sequence>(new Sequence(std::move(actions)));
}

Sequence::Sequence(std::vector<FiniteActionPtr> actions) : FiniteTimeAction(0), actions_(std::move(actions)) {
    // Each start is the sum of the durations before it: children of 0.5, 0 and 1 start at 0, 0.5
    // and 0.5, and the whole lasts 1.5.
    double t = 0;
    for (auto& a : actions_) {
        starts_.push_back(t);
        t += a->getDuration();
    }
    duration_ = t;
}

void Sequence::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    // Just the child in progress needs stopping: earlier ones were stopped as they ended, later
    // ones have not started.
    if (current_ < actions_.size() && currentStarted_) actions_[current_]->stop();
    FiniteTimeAction::stop();
}

void Sequence::update(float t) {
    // At the end the exact duration is used, free of the rounding in the float fraction.
    const double now = t >= 1.0f ? duration_ : t * duration_;
    // One long frame may finish several children. With 0.5, 0 and 1 and now = 0.7, the first is
    // completed, the instant fires, and the third starts and gets 0.2.
    while (current_ < actions_.size()) {
        auto child = actions_[current_]; // stays alive if a callback stops us
        const double start = starts_[current_];
        const double d = child->getDuration();
        if (!currentStarted_) {
            if (now + kEps < start) return;
            // Started only once its predecessor has ended, so a child such as MoveTo captures the
            // position the previous one left.
            child->startWithTarget(target_);
            currentStarted_ = true;
        }
        if (now >= start + d - kEps) {
            child->update(1.0f);
            // stop() has already reached this child through current_, so neither stop it again nor
            // advance.
            if (stopped_) return;
            child->stop();
            ++current_;
            currentStarted_ = false;
            continue;
        }
        // d is above zero here: a zero-length child is completed by the test above in the same
        // pass that starts it.
        child->update(clamp01((now - start) / d));
        return;
    }
}

double Sequence::nextEventAfter(double localTime) const {
    for (size_t i = 0; i < actions_.size(); ++i) {
        const double start = starts_[i];
        const double end = start + actions_[i]->getDuration();
        if (i < current_) continue;
        if (i == current_ && currentStarted_) {
            // The running child is asked first, in its own time, so that an event nested inside it
            // is found before its end.
            double inner = actions_[i]->nextEventAfter(std::max(0.0, localTime - start));
            if (inner != kNever) return start + inner;
            if (localTime < end - kEps) return end;
            continue;
        }
        if (localTime < start - kEps) return start;
        // Not started yet but due: starting it is an event now.
        return std::max(localTime, start);
    }
    return kNever;
}

std::shared_ptr<Spawn> Spawn::create(std::vector<FiniteActionPtr> actions) {
    actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
    return std::shared_ptr<Spawn>(new Spawn(std::move(actions)));
}

Spawn::Spawn(std::vector<FiniteActionPtr> actions) : FiniteTimeAction(0), actions_(std::move(actions)) {
    // Lasts as long as its longest child; with no children it stays 0 and ends on the first step.
    for (auto& a : actions_) duration_ = std::max(duration_, a->getDuration());
}

void Spawn::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    // All children start together and so capture the same state of the node, unlike those of a
    // Sequence.
    for (auto& a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i]) actions_[i]->stop();
    FiniteTimeAction::stop();
}

void Spawn::update(float t) {
    const double now = t >= 1.0f ? duration_ : t * duration_;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i]) continue;
        auto child = actions_[i];
        const double d = child->getDuration();
        // Shorter children end early: with durations 1 and 2 at now = 1.5, the first is completed
        // and stopped while the second gets 0.75.
        if (now >= d - kEps) {
            child->update(1.0f);
            // The loop must end here, or the remaining children would be updated after stop() had
            // stopped them.
            if (stopped_) return;
            child->stop();
            finished_[i] = true;
        } else {
            child->update(clamp01(now / d));
            if (stopped_) return;
        }
    }
}

double Spawn::nextEventAfter(double localTime) const {
    double next = kNever;
    for (size_t i = 0; i < actions_.size(); ++i) {
        // finished_ is empty until the first start, so the query also works before then.
        if (!finished_.empty() && finished_[i]) continue;
        double e = actions_[i]->nextEventAfter(localTime);
        if (e == kNever && localTime >= actions_[i]->getDuration() - kEps) e = localTime; // ends now
        next = std::min(next, e);
    }
    return next;
}

std::shared_ptr<Repeat> Repeat::create(FiniteActionPtr inner, unsigned times) {
    return std::shared_ptr<Repeat>(new Repeat(std::move(inner), times));
}

// The base is initialised before inner_, so the duration is read while the parameter still holds
// the action. A null inner gives a duration of 0.
Repeat::Repeat(FiniteActionPtr inner, unsigned times)
    : FiniteTimeAction(inner ? inner->getDuration() * times : 0), inner_(std::move(inner)), times_(times) {}

void Repeat::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    iteration_ = 0;
    innerStarted_ = false;
}

void Repeat::stop() {
    if (innerStarted_ && inner_) inner_->stop();
    FiniteTimeAction::stop();
}

void Repeat::update(float t) {
    if (!inner_ || times_ == 0) return;
    const double d = inner_->getDuration();
    const double now = t >= 1.0f ? duration_ : t * duration_;
    // With an inner length of 0.5, three repeats and now = 1.2, two rounds are completed and the
    // third gets 0.2 / 0.5 = 0.4. Every round restarts the inner action, so a MoveBy continues
    // from where the last round ended.
    while (iteration_ < times_) {
        const double start = iteration_ * d;
        if (!innerStarted_) {
            if (now + kEps < start) return;
            inner_->startWithTarget(target_);
            innerStarted_ = true;
        }
        if (now >= start + d - kEps) {
            inner_->update(1.0f);
            if (stopped_) return;
            inner_->stop();
            ++iteration_;
            innerStarted_ = false;
            // A zero-length inner action runs all its repeats at once.
            continue;
        }
        inner_->update(clamp01((now - start) / d));
        return;
    }
}

double Repeat::nextEventAfter(double localTime) const {
    if (!inner_ || iteration_ >= times_) return kNever;
    const double d = inner_->getDuration();
    const double start = iteration_ * d;
    if (!innerStarted_) return std::max(localTime, start);
    double inner = inner_->nextEventAfter(std::max(0.0, localTime - start));
    if (inner != kNever) return start + inner;
    // The inner action has nothing further to report, so the event is the end of this round, or
    // now if that has passed.
    return std::max(localTime, start + d);
}

std::shared_ptr<RepeatForever> RepeatForever::create(FiniteActionPtr inner) {
    return std::shared_ptr<RepeatForever>(new RepeatForever(std::move(inner)));
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    localTime_ = 0;
    if (inner_) inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (inner_) inner_->stop();
    Action::stop();
}

void RepeatForever::step(double dt) {
    if (!inner_) return;
    const double d = inner_->getDuration();
    if (d <= kEps) { // an instant repeated forever: once a frame
        inner_->update(1.0f);
        if (stopped_) return;
        inner_->startWithTarget(target_);
        return;
    }
    localTime_ += dt;
    int guard = 0;
    // The time left over carries into the next round: at 0.65 with a length of 0.5, one round ends
    // and the new one is at 0.15. The guard bounds the rounds run in a single step.
    while (localTime_ >= d - kEps && guard++ < 10000) {
        inner_->update(1.0f);
        if (stopped_) return;
        inner_->stop();
        localTime_ -= d;
        // The slack can end a round slightly early and leave a tiny negative remainder.
        if (localTime_ < 0) localTime_ = 0;
        inner_->startWithTarget(target_);
    }
    inner_->update(clamp01(localTime_ / d));
}

double RepeatForever::timeToNextEvent() const {
    if (!inner_) return kNever;
    const double d = inner_->getDuration();
    // An instant inner action fires on every step, so the next event is always due.
    if (d <= kEps) return 0;
    double next = inner_->nextEventAfter(localTime_);
    if (next == kNever) next = d;
    return std::max(0.0, next - localTime_);
}

// -------------------------------------------------------------- intervals

std::shared_ptr<DelayTime> DelayTime::create(double s) { return std::shared_ptr<DelayTime>(new DelayTime(s)); }

std::shared_ptr<MoveTo> MoveTo::create(double d, Vec2 to) { return std::shared_ptr<MoveTo>(new MoveTo(d, to)); }
void MoveTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    from_ = target->getPosition();
}
void MoveTo::update(float t) {
    // Computed from the captured start each time, so rounding does not build up and t = 1 lands on
    // the goal.
    if (target_) target_->setPosition(from_ + (to_ - from_) * t);
}

std::shared_ptr<MoveBy> MoveBy::create(double d, Vec2 delta) { return std::shared_ptr<MoveBy>(new MoveBy(d, delta)); }
void MoveBy::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    from_ = target->getPosition();
}
void MoveBy::update(float t) {
    // Sets an absolute position: moves made by others since the start are overwritten, not added
    // to.
    if (target_) target_->setPosition(from_ + delta_ * t);
}

std::shared_ptr<ScaleTo> ScaleTo::create(double d, float sx, float sy) {
    return std::shared_ptr<ScaleTo>(new ScaleTo(d, sx, sy));
}
void ScaleTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    fromX_ = target->getScaleX();
    fromY_ = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(fromX_ + (toX_ - fromX_) * t);
    target_->setScaleY(fromY_ + (toY_ - fromY_) * t);
}

std::shared_ptr<ScaleBy> ScaleBy::create(double d, float sx, float sy) {
    return std::shared_ptr<ScaleBy>(new ScaleBy(d, sx, sy));
}
void ScaleBy::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    fromX_ = target->getScaleX();
    fromY_ = target->getScaleY();
}
void ScaleBy::update(float t) {
    if (!target_) return;
    // The factor applies to the starting scale: from 2 with a factor of 1.5, halfway gives 2.5 and
    // the end 3.
    target_->setScaleX(fromX_ + (fromX_ * byX_ - fromX_) * t);
    target_->setScaleY(fromY_ + (fromY_ * byY_ - fromY_) * t);
}

std::shared_ptr<RotateTo> RotateTo::create(double d, float deg) { return std::shared_ptr<RotateTo>(new RotateTo(d, deg)); }
void RotateTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    from_ = std::fmod(target->getRotation(), 360.0f);
    diff_ = to_ - from_;
    // Takes the shorter way round: from 350 to 10 the difference of -340 becomes +20. One
    // correction is enough for goals between -180 and 180, as from_ lies within a single turn
    // either way.
    if (diff_ > 180) diff_ -= 360;
    if (diff_ < -180) diff_ += 360;
}
void RotateTo::update(float t) {
    if (target_) target_->setRotation(from_ + diff_ * t);
}

std::shared_ptr<RotateBy> RotateBy::create(double d, float deg) { return std::shared_ptr<RotateBy>(new RotateBy(d, deg)); }
void RotateBy::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    from_ = target->getRotation();
}
void RotateBy::update(float t) {
    // No shortening here, so 720 really makes two full turns.
    if (target_) target_->setRotation(from_ + by_ * t);
}

std::shared_ptr<FadeTo> FadeTo::create(double d, uint8_t o) { return std::shared_ptr<FadeTo>(new FadeTo(d, o)); }
void FadeTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    from_ = target->getOpacity();
}
void FadeTo::update(float t) {
    if (target_) target_->setOpacity(lerp8(from_, to_, t));
}
std::shared_ptr<FadeIn> FadeIn::create(double d) { return std::shared_ptr<FadeIn>(new FadeIn(d)); }
std::shared_ptr<FadeOut> FadeOut::create(double d) { return std::shared_ptr<FadeOut>(new FadeOut(d)); }

std::shared_ptr<TintTo> TintTo::create(double d, Color3B to) { return std::shared_ptr<TintTo>(new TintTo(d, to)); }
void TintTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    from_ = target->getColor();
}
void TintTo::update(float t) {
    if (target_) target_->setColor({lerp8(from_.r, to_.r, t), lerp8(from_.g, to_.g, t), lerp8(from_.b, to_.b, t)});
}

std::shared_ptr<TintBy> TintBy::create(double d, int r, int g, int b) {
    return std::shared_ptr<TintBy>(new TintBy(d, r, g, b));
}
void TintBy::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    from_ = target->getColor();
}
void TintBy::update(float t) {
    // The sum is clamped at each update, so a channel at 200 with +100 reaches 255 just past
    // halfway and stays there.
    if (target_)
        target_->setColor({clamp8(from_.r + dr_ * t), clamp8(from_.g + dg_ * t), clamp8(from_.b + db_ * t)});
}

std::shared_ptr<JumpBy> JumpBy::create(double d, Vec2 delta, float h, int jumps) {
    return std::shared_ptr<JumpBy>(new JumpBy(d, delta, h, jumps));
}
void JumpBy::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    from_ = target->getPosition();
}
void JumpBy::update(float t) {
    if (!target_) return;
    float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    if (t >= 1.0f) frac = 0;
    // A parabola per jump, zero at both ends and height_ in the middle, on top of the steady
    // travel. With two jumps, t = 0.25 is the peak of the first.
    float y = height_ * 4 * frac * (1 - frac) + delta_.y * t;
    target_->setPosition(from_ + Vec2(delta_.x * t, y));
}

std::shared_ptr<JumpTo> JumpTo::create(double d, Vec2 to, float h, int jumps) {
    return std::shared_ptr<JumpTo>(new JumpTo(d, to, h, jumps));
}
void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // Needs from_, so the base must start first. A repeat begun at the goal gets a zero delta and
    // hops in place.
    delta_ = to_ - from_;
}

namespace {
// Cubic Bezier on one axis: a at t = 0, d at t = 1, with b and c pulling the curve without
// generally lying on it.
float bezierAt(float a, float b, float c, float d, float t) {
    float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}
} // namespace

std::shared_ptr<BezierBy> BezierBy::create(double d, BezierConfig c) {
    return std::shared_ptr<BezierBy>(new BezierBy(d, c));
}
void BezierBy::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    from_ = target->getPosition();
}
void BezierBy::update(float t) {
    if (!target_) return;
    // The curve starts at 0 because the control points and the end are offsets from from_.
    float x = bezierAt(0, config_.controlPoint1.x, config_.controlPoint2.x, config_.endPosition.x, t);
    float y = bezierAt(0, config_.controlPoint1.y, config_.controlPoint2.y, config_.endPosition.y, t);
    target_->setPosition(from_ + Vec2(x, y));
}

std::shared_ptr<BezierTo> BezierTo::create(double d, BezierConfig c) {
    return std::shared_ptr<BezierTo>(new BezierTo(d, c));
}
void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    // Rebuilt from absolute_ on every start, so a restart from elsewhere still ends at the same
    // point.
    config_ = {absolute_.controlPoint1 - from_, absolute_.controlPoint2 - from_, absolute_.endPosition - from_};
}

// ---------------------------------------------------------------- instants

std::shared_ptr<CallFunc> CallFunc::create(std::function<void()> fn) {
    return std::shared_ptr<CallFunc>(new CallFunc(std::move(fn)));
}
void CallFunc::perform() {
    if (fn_) {
        auto fn = fn_; // the call may release this action
        fn();
    }
}

std::shared_ptr<RemoveSelf> RemoveSelf::create(bool cleanup) {
    return std::shared_ptr<RemoveSelf>(new RemoveSelf(cleanup));
}
void RemoveSelf::perform() {
    // If the removal stops the enclosing group, its stopped_ test ends that pass before the next
    // child.
    if (target_) target_->removeFromParent(cleanup_);
}

std::shared_ptr<Show> Show::create() { return std::shared_ptr<Show>(new Show()); }
void Show::perform() {
    if (target_) target_->setVisible(true);
}
std::shared_ptr<Hide> Hide::create() { return std::shared_ptr<Hide>(new Hide()); }
void Hide::perform() {
    if (target_) target_->setVisible(false);
}
std::shared_ptr<Place> Place::create(Vec2 p) { return std::shared_ptr<Place>(new Place(p)); }
void Place::perform() {
    // Takes effect at once, so a MoveBy that follows in a Sequence starts from this position.
    if (target_) target_->setPosition(pos_);
}
std::shared_ptr<FlipX> FlipX::create(bool f) { return std::shared_ptr<FlipX>(new FlipX(f)); }
void FlipX::perform() {
    if (target_) target_->setFlippedX(flipped_);
}
std::shared_ptr<FlipY> FlipY::create(bool f) { return std::shared_ptr<FlipY>(new FlipY(f)); }
void FlipY::perform() {
    if (target_) target_->setFlippedY(flipped_);
}

} // namespace engine

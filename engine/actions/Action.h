/*
 * Defines how actions keep time and the concrete actions built on that. startWithTarget binds an
 * action to a node, step(dt) advances it by seconds, and isDone says when it has ended.
 * FiniteTimeAction implements this once, so its subclasses mainly supply update(t), and a parent
 * can drive them by fraction without stepping them. The start has to come first: create() is given
 * no node, so the starting position, scale or colour can't be known earlier. Children are held by
 * shared pointer and carry their own state; nodes are held by raw pointer and not owned.
 */
#pragma once
// Timed actions run on nodes: intervals (move, scale, fade, …), instants
// (call a function, show, remove), and the composites that sequence, spawn
// and repeat them. Create them with T::create(...) and run them with
// node->runAction(...). A composite's timing is a pure function of its
// elapsed time, so a run of real frames and a fast-forward give the same
// results.

#include "engine/core/Types.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;
class Action;
class FiniteTimeAction;
using ActionPtr = std::shared_ptr<Action>;
using FiniteActionPtr = std::shared_ptr<FiniteTimeAction>;

// Infinity compares greater than every finite time, so taking the smallest of several event times
// drops an action that has none without a special case.
constexpr double kNever = std::numeric_limits<double>::infinity();

class Action {
public:
    virtual ~Action() = default;
    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual void step(double dt) = 0;
    virtual bool isDone() const = 0;
    // Seconds from now until something happens that is more than a smooth
    // change (a child starting or ending, a callback); kNever if nothing.
    virtual double timeToNextEvent() const = 0;
    // Actions that never end on their own (RepeatForever).
    virtual bool isEndless() const { return false; }

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool wasStopped() const { return stopped_; }

    // Bookkeeping for the action manager.
    int64_t startFrame_ = 0;

protected:
    Node* target_ = nullptr;
    int tag_ = -1;
    bool stopped_ = false;
};

// An action with a known duration (0 for instants). Composites drive their
// children through update(t) with t the fraction 0..1 of the duration.
class FiniteTimeAction : public Action {
public:
    double getDuration() const { return duration_; }
    virtual void update(float t) = 0;
    // The next moment after `localTime` (seconds since this action started)
    // at which an event happens, or kNever. Leaves report their end.
    virtual double nextEventAfter(double localTime) const;
    // True when the action has no inner events (only its end matters).
    virtual bool isLeaf() const { return true; }

    void startWithTarget(Node* target) override;
    void step(double dt) override;
    bool isDone() const override;
    // Answers relative to now, where nextEventAfter answers on the action's own clock: with 1.5 s
    // elapsed and an event due at 2.0, this is 0.5 and nextEventAfter(1.5) is 2.0.
    double timeToNextEvent() const override;
    double elapsed() const { return elapsed_; }

protected:
    // A negative duration becomes 0, so -2 gives the same length as an instant. Since 0 is
    // allowed, elapsed time can't be divided by the duration without treating 0 apart.
    explicit FiniteTimeAction(double duration) : duration_(duration < 0 ? 0 : duration) {}
    double duration_;
    double elapsed_ = 0;
    bool done_ = false;
};

// Zero-duration actions perform once, when they are reached.
class ActionInstant : public FiniteTimeAction {
public:
    void update(float t) override;
    void startWithTarget(Node* target) override;

protected:
    ActionInstant() : FiniteTimeAction(0) {}
    virtual void perform() = 0;
    // A parent may call update() many times in one run, so whether perform() has run has to be
    // remembered rather than judged from t.
    bool performed_ = false;
};

// ---------------------------------------------------------------- composites

class Sequence : public FiniteTimeAction {
public:
    static std::shared_ptr<Sequence> create(std::vector<FiniteActionPtr> actions);
    // Each argument is converted to FiniteActionPtr before the list is built, so actions of
    // different types can be mixed. A RepeatForever doesn't compile here, because it isn't a
    // FiniteTimeAction and has no end for a next child to follow.
    template <class... A> static std::shared_ptr<Sequence> of(A... a) { return create({FiniteActionPtr(a)...}); }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    double nextEventAfter(double localTime) const override;
    bool isLeaf() const override { return false; }

private:
    explicit Sequence(std::vector<FiniteActionPtr> actions);
    // The list holds shared pointers, not copies: one action put in twice is a single object with
    // one elapsed time and one set of flags. Build a separate action for each place.
    std::vector<FiniteActionPtr> actions_;
    std::vector<double> starts_;
    size_t current_ = 0;
    // Index 0 is both the initial value and the first child, so current_ alone can't tell whether
    // that child has begun.
    bool currentStarted_ = false;
};

class Spawn : public FiniteTimeAction {
public:
    static std::shared_ptr<Spawn> create(std::vector<FiniteActionPtr> actions);
    template <class... A> static std::shared_ptr<Spawn> of(A... a) { return create({FiniteActionPtr(a)...}); }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    double nextEventAfter(double localTime) const override;
    bool isLeaf() const override { return false; }

private:
    explicit Spawn(std::vector<FiniteActionPtr> actions);
    std::vector<FiniteActionPtr> actions_;
    // Children may differ in length, so some can be over while the rest go on; one index, as in
    // Sequence, couldn't express that.
    std::vector<bool> finished_;
};

class Repeat : public FiniteTimeAction {
public:
    // The count is unsigned, so a negative one wraps to a huge number: -1 becomes 4294967295 where
    // unsigned has 32 bits.
    static std::shared_ptr<Repeat> create(FiniteActionPtr inner, unsigned times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    double nextEventAfter(double localTime) const override;
    bool isLeaf() const override { return false; }

private:
    Repeat(FiniteActionPtr inner, unsigned times);
    // One object serves every pass, so an inner action has to reset its own progress in
    // startWithTarget, or what it kept from one pass is still there in the next.
    FiniteActionPtr inner_;
    unsigned times_;
    unsigned iteration_ = 0;
    bool innerStarted_ = false;
};

// Derives from Action directly because it has no duration. That keeps it out of Sequence, Spawn,
// Repeat and the easing wrappers, which take a FiniteActionPtr. As isDone() is fixed at false,
// whoever runs it has to stop it.
class RepeatForever : public Action {
public:
    static std::shared_ptr<RepeatForever> create(FiniteActionPtr inner);
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(double dt) override;
    bool isDone() const override { return false; }
    double timeToNextEvent() const override;
    bool isEndless() const override { return true; }

private:
    explicit RepeatForever(FiniteActionPtr inner) : inner_(std::move(inner)) {}
    FiniteActionPtr inner_;
    // Takes the place of elapsed_, which belongs to FiniteTimeAction and so isn't inherited here.
    double localTime_ = 0;
};

// ---------------------------------------------------------------- intervals

class DelayTime : public FiniteTimeAction {
public:
    static std::shared_ptr<DelayTime> create(double seconds);
    // The wait comes from the duration alone, which the base class counts; in a Sequence it holds
    // back the child after it.
    void update(float) override {}
private:
    explicit DelayTime(double d) : FiniteTimeAction(d) {}
};

class MoveTo : public FiniteTimeAction {
public:
    static std::shared_ptr<MoveTo> create(double d, Vec2 to);
    void startWithTarget(Node* target) override;
    void update(float t) override;
protected:
    MoveTo(double d, Vec2 to) : FiniteTimeAction(d), to_(to) {}
    Vec2 to_, from_;
};

class MoveBy : public FiniteTimeAction {
public:
    static std::shared_ptr<MoveBy> create(double d, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
private:
    MoveBy(double d, Vec2 delta) : FiniteTimeAction(d), delta_(delta) {}
    Vec2 delta_, from_;
};

class ScaleTo : public FiniteTimeAction {
public:
    static std::shared_ptr<ScaleTo> create(double d, float s) { return create(d, s, s); }
    static std::shared_ptr<ScaleTo> create(double d, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
private:
    ScaleTo(double d, float sx, float sy) : FiniteTimeAction(d), toX_(sx), toY_(sy) {}
    float toX_, toY_, fromX_ = 1, fromY_ = 1;
};

class ScaleBy : public FiniteTimeAction {
public:
    static std::shared_ptr<ScaleBy> create(double d, float s) { return create(d, s, s); }
    static std::shared_ptr<ScaleBy> create(double d, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
private:
    ScaleBy(double d, float sx, float sy) : FiniteTimeAction(d), byX_(sx), byY_(sy) {}
    float byX_, byY_, fromX_ = 1, fromY_ = 1;
};

class RotateTo : public FiniteTimeAction {
public:
    // Turns the short way round to `degrees`.
    static std::shared_ptr<RotateTo> create(double d, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
private:
    RotateTo(double d, float deg) : FiniteTimeAction(d), to_(deg) {}
    // The plain difference can be the long way round: from 350 to 10 it is -340, while the short
    // way is +20. So the turn is kept apart from the two angles.
    float to_, from_ = 0, diff_ = 0;
};

class RotateBy : public FiniteTimeAction {
public:
    static std::shared_ptr<RotateBy> create(double d, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
private:
    RotateBy(double d, float deg) : FiniteTimeAction(d), by_(deg) {}
    float by_, from_ = 0;
};

class FadeTo : public FiniteTimeAction {
public:
    static std::shared_ptr<FadeTo> create(double d, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
protected:
    FadeTo(double d, uint8_t o) : FiniteTimeAction(d), to_(o) {}
    uint8_t to_, from_ = 255;
};

// Differs from FadeTo only in the fixed end value 255. It overrides neither startWithTarget nor
// update, so the opacity it starts from is decided by FadeTo and not set to 0 here.
class FadeIn : public FadeTo {
public:
    static std::shared_ptr<FadeIn> create(double d);
private:
    explicit FadeIn(double d) : FadeTo(d, 255) {}
};

class FadeOut : public FadeTo {
public:
    static std::shared_ptr<FadeOut> create(double d);
private:
    explicit FadeOut(double d) : FadeTo(d, 0) {}
};

class TintTo : public FiniteTimeAction {
public:
    static std::shared_ptr<TintTo> create(double d, Color3B to);
    void startWithTarget(Node* target) override;
    void update(float t) override;
private:
    TintTo(double d, Color3B to) : FiniteTimeAction(d), to_(to) {}
    Color3B to_, from_;
};

class TintBy : public FiniteTimeAction {
public:
    static std::shared_ptr<TintBy> create(double d, int dr, int dg, int db);
    void startWithTarget(Node* target) override;
    void update(float t) override;
private:
    TintBy(double d, int r, int g, int b) : FiniteTimeAction(d), dr_(r), dg_(g), db_(b) {}
    // Plain ints rather than a Color3B, so a channel can be lowered with a negative change as well
    // as raised.
    int dr_, dg_, db_;
    Color3B from_;
};

class JumpBy : public FiniteTimeAction {
public:
    static std::shared_ptr<JumpBy> create(double d, Vec2 delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
protected:
    JumpBy(double d, Vec2 delta, float h, int jumps) : FiniteTimeAction(d), delta_(delta), height_(h), jumps_(jumps) {}
    Vec2 delta_, from_;
    float height_;
    int jumps_;
};

class JumpTo : public JumpBy {
public:
    static std::shared_ptr<JumpTo> create(double d, Vec2 to, float height, int jumps);
    void startWithTarget(Node* target) override;
private:
    // The offset is left empty because it depends on where the node is at the start. update() is
    // inherited from JumpBy, which has no knowledge of to_, so the destination has to be turned
    // into delta_ in startWithTarget.
    JumpTo(double d, Vec2 to, float h, int jumps) : JumpBy(d, {}, h, jumps), to_(to) {}
    Vec2 to_;
};

struct BezierConfig {
    Vec2 controlPoint1, controlPoint2, endPosition;
};

class BezierBy : public FiniteTimeAction {
public:
    static std::shared_ptr<BezierBy> create(double d, BezierConfig c);
    void startWithTarget(Node* target) override;
    void update(float t) override;
protected:
    BezierBy(double d, BezierConfig c) : FiniteTimeAction(d), config_(c) {}
    BezierConfig config_;
    Vec2 from_;
};

class BezierTo : public BezierBy {
public:
    // Control points and end are absolute positions.
    static std::shared_ptr<BezierTo> create(double d, BezierConfig c);
    void startWithTarget(Node* target) override;
private:
    BezierTo(double d, BezierConfig c) : BezierBy(d, c), absolute_(c) {}
    // A copy of the caller's points beside the inherited config_. BezierBy::update isn't
    // overridden, so any conversion for the start position has to go into config_, and a second
    // start needs the untouched points again.
    BezierConfig absolute_;
};

// ----------------------------------------------------------------- instants

class CallFunc : public ActionInstant {
public:
    static std::shared_ptr<CallFunc> create(std::function<void()> fn);
protected:
    void perform() override;
private:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    // Whatever the function captures lives as long as this action. Capturing a shared pointer to
    // the action itself, or to a composite holding it, makes a cycle that keeps both alive.
    std::function<void()> fn_;
};

class RemoveSelf : public ActionInstant {
public:
    static std::shared_ptr<RemoveSelf> create(bool cleanup = true);
protected:
    void perform() override;
private:
    explicit RemoveSelf(bool c) : cleanup_(c) {}
    bool cleanup_;
};

class Show : public ActionInstant {
public:
    static std::shared_ptr<Show> create();
protected:
    void perform() override;
};

class Hide : public ActionInstant {
public:
    static std::shared_ptr<Hide> create();
protected:
    void perform() override;
};

// With no duration there is no path to interpolate, so it stores the destination and no start
// position, unlike MoveTo.
class Place : public ActionInstant {
public:
    static std::shared_ptr<Place> create(Vec2 pos);
protected:
    void perform() override;
private:
    explicit Place(Vec2 p) : pos_(p) {}
    Vec2 pos_;
};

class FlipX : public ActionInstant {
public:
    static std::shared_ptr<FlipX> create(bool flipped);
protected:
    void perform() override;
private:
    explicit FlipX(bool f) : flipped_(f) {}
    bool flipped_;
};

class FlipY : public ActionInstant {
public:
    static std::shared_ptr<FlipY> create(bool flipped);
protected:
    void perform() override;
private:
    explicit FlipY(bool f) : flipped_(f) {}
    bool flipped_;
};

} // namespace engine

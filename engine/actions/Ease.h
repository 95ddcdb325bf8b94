/*
 * Bends the pace of another action without changing its length. EaseCurveAction does the work of
 * starting, stopping and updating the inner action, and the final classes add only a curve() and a
 * create(). Macros stamp out those classes, one macro for each base and set of constructor
 * arguments, and are undefined at the end so they don't reach including files. A null inner action
 * is tolerated and gives a duration of 0.
 */
#pragma once
// The game's easing curves. Each wraps an inner action of the same duration
// and maps its time fraction through a curve. The bounce and back curves are
// retuned from the textbook ones: the bounce is one long fall landing at
// 8/11 with two small bounces after it, and the back curves overshoot by
// only 0.10158 (in) and 1.00158 (out).

#include "engine/actions/Action.h"

namespace engine {

class EaseCurveAction : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    double nextEventAfter(double localTime) const override;
    // Answers for the inner action, so an ease around an ease around a MoveTo is still a leaf,
    // while one around a Sequence isn't and is followed frame by frame.
    bool isLeaf() const override { return inner_ && inner_->isLeaf(); }
    // The curve itself, exposed for tests and for drawing curves.
    virtual float curve(float t) const { return t; }

protected:
    explicit EaseCurveAction(FiniteActionPtr inner);
    // Driven through update() and not step(), so its own elapsed time isn't advanced by this
    // wrapper; the wrapper's clock is the one that counts.
    FiniteActionPtr inner_;
};

// create() uses new because make_shared can't reach the private constructor. curve() is only
// declared, so a class made here needs a definition in Ease.cpp or the link fails. Keep //
// comments out of the body: the trailing backslash would pull the next line into them.
#define ENGINE_EASE(Name)                                                                  \
    class Name : public EaseCurveAction {                                                  \
    public:                                                                                \
        static std::shared_ptr<Name> create(FiniteActionPtr inner) {                       \
            return std::shared_ptr<Name>(new Name(std::move(inner)));                      \
        }                                                                                  \
        float curve(float t) const override;                                               \
    private:                                                                               \
        explicit Name(FiniteActionPtr inner) : EaseCurveAction(std::move(inner)) {}        \
    };

class EaseRateAction : public EaseCurveAction {
public:
    float getRate() const { return rate_; }
protected:
    EaseRateAction(FiniteActionPtr inner, float rate) : EaseCurveAction(std::move(inner)), rate_(rate) {}
    // An exponent applied to the time fraction: with rate 2, EaseIn turns 0.5 into 0.25 and
    // EaseOut, which uses 1 / rate, turns it into about 0.71. Rate 1 leaves the pace even.
    float rate_;
};

#define ENGINE_EASE_RATE(Name)                                                             \
    class Name : public EaseRateAction {                                                   \
    public:                                                                                \
        static std::shared_ptr<Name> create(FiniteActionPtr inner, float rate) {           \
            return std::shared_ptr<Name>(new Name(std::move(inner), rate));                \
        }                                                                                  \
        float curve(float t) const override;                                               \
    private:                                                                               \
        Name(FiniteActionPtr inner, float rate) : EaseRateAction(std::move(inner), rate) {} \
    };

ENGINE_EASE_RATE(EaseIn)
ENGINE_EASE_RATE(EaseOut)
ENGINE_EASE_RATE(EaseInOut)

ENGINE_EASE(EaseExponentialIn)
ENGINE_EASE(EaseExponentialOut)
ENGINE_EASE(EaseExponentialInOut)
ENGINE_EASE(EaseSineIn)
ENGINE_EASE(EaseSineOut)
ENGINE_EASE(EaseSineInOut)

class EaseElastic : public EaseCurveAction {
public:
    float getPeriod() const { return period_; }
protected:
    EaseElastic(FiniteActionPtr inner, float period) : EaseCurveAction(std::move(inner)), period_(period) {}
    // Length of one full swing as a share of the run: 0.3 fits about 3.3 swings into it.
    // EaseElasticInOut works on 2t - 1, so there a swing takes half as long.
    float period_;
};

#define ENGINE_EASE_ELASTIC(Name)                                                          \
    class Name : public EaseElastic {                                                      \
    public:                                                                                \
        static std::shared_ptr<Name> create(FiniteActionPtr inner, float period = 0.3f) {  \
            return std::shared_ptr<Name>(new Name(std::move(inner), period));              \
        }                                                                                  \
        float curve(float t) const override;                                               \
    private:                                                                               \
        Name(FiniteActionPtr inner, float p) : EaseElastic(std::move(inner), p) {}         \
    };

ENGINE_EASE_ELASTIC(EaseElasticIn)
ENGINE_EASE_ELASTIC(EaseElasticOut)
ENGINE_EASE_ELASTIC(EaseElasticInOut)

class EaseBounce : public EaseCurveAction {
public:
    // Shared by the three bounce classes: EaseBounceOut uses it as it is, EaseBounceIn runs it
    // backwards as 1 - bounceTime(1 - t), and EaseBounceInOut joins the two at 0.5.
    static float bounceTime(float t);
protected:
    explicit EaseBounce(FiniteActionPtr inner) : EaseCurveAction(std::move(inner)) {}
};

#define ENGINE_EASE_BOUNCE(Name)                                                           \
    class Name : public EaseBounce {                                                       \
    public:                                                                                \
        static std::shared_ptr<Name> create(FiniteActionPtr inner) {                       \
            return std::shared_ptr<Name>(new Name(std::move(inner)));                      \
        }                                                                                  \
        float curve(float t) const override;                                               \
    private:                                                                               \
        explicit Name(FiniteActionPtr inner) : EaseBounce(std::move(inner)) {}             \
    };

ENGINE_EASE_BOUNCE(EaseBounceIn)
ENGINE_EASE_BOUNCE(EaseBounceOut)
ENGINE_EASE_BOUNCE(EaseBounceInOut)

ENGINE_EASE(EaseBackIn)
ENGINE_EASE(EaseBackOut)
ENGINE_EASE(EaseBackInOut)

#undef ENGINE_EASE
#undef ENGINE_EASE_RATE
#undef ENGINE_EASE_ELASTIC
#undef ENGINE_EASE_BOUNCE

} // namespace engine

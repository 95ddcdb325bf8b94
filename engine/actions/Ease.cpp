/*
 * Reshapes the time fraction on its way to a wrapped action. The base class keeps the duration and
 * the clock; update() passes t through the subclass's curve() and hands the result to the inner
 * action, which is started, updated and stopped but not stepped. Elastic and back curves leave the
 * range 0 to 1 in mid-run, so inner actions receive such values too.
 */
#include "engine/actions/Ease.h"

#include <cmath>

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979323846f;
}

// The base is initialised before inner_, so the duration is read before the pointer is moved from;
// a null inner gives duration 0.
EaseCurveAction::EaseCurveAction(FiniteActionPtr inner)
    : FiniteTimeAction(inner ? inner->getDuration() : 0), inner_(std::move(inner)) {}

void EaseCurveAction::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

void EaseCurveAction::stop() {
    if (inner_) inner_->stop();
    FiniteTimeAction::stop();
}

// The end is forced to exactly 1 because a curve may miss it: EaseExponentialIn gives 0.999 at t =
// 1, which would leave a move just short.
void EaseCurveAction::update(float t) {
    if (inner_) inner_->update(t >= 1.0f ? 1.0f : curve(t));
}

double EaseCurveAction::nextEventAfter(double localTime) const {
    // Only the end is an event for a plain inner action. An inner action with
    // events of its own is followed frame by frame: its events move with the
    // curve.
    if (!inner_ || inner_->isLeaf()) return FiniteTimeAction::nextEventAfter(localTime);
    return localTime < duration_ ? localTime : kNever;
}

float EaseIn::curve(float t) const { return std::pow(t, rate_); }
float EaseOut::curve(float t) const { return std::pow(t, 1.0f / rate_); }
float EaseInOut::curve(float t) const {
    float u = 2 * t;
    // With rate 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875; the halves meet at 0.5.
    if (u < 1) return 0.5f * std::pow(u, rate_);
    return 1.0f - 0.5f * std::pow(2 - u, rate_);
}

float EaseExponentialIn::curve(float t) const {
    return t == 0 ? 0 : std::pow(2.0f, 10 * (t - 1)) - 0.001f;
}
float EaseExponentialOut::curve(float t) const {
    return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
}
float EaseExponentialInOut::curve(float t) const {
    float u = 2 * t;
    if (u < 1) return 0.5f * std::pow(2.0f, 10 * (u - 1));
    return 0.5f * (2 - std::pow(2.0f, -10 * (u - 1)));
}

float EaseSineIn::curve(float t) const { return 1 - std::cos(t * kPi / 2); }
float EaseSineOut::curve(float t) const { return std::sin(t * kPi / 2); }
float EaseSineInOut::curve(float t) const { return -0.5f * (std::cos(kPi * t) - 1); }

float EaseElasticIn::curve(float t) const {
    if (t == 0 || t == 1) return t;
    float p = period_;
    return -std::pow(2.0f, 10 * (t - 1)) * std::sin((t - 1 - p / 4) * 2 * kPi / p);
}
float EaseElasticOut::curve(float t) const {
    if (t == 0 || t == 1) return t;
    float p = period_;
    return std::pow(2.0f, -10 * t) * std::sin((t - p / 4) * 2 * kPi / p) + 1;
}
float EaseElasticInOut::curve(float t) const {
    if (t == 0 || t == 1) return t;
    // The period is a divisor inside the sine, so 0 is replaced by 0.45.
    float p = period_ == 0 ? 0.45f : period_;
    float u = 2 * t - 1;
    if (u < 0) return -0.5f * std::pow(2.0f, 10 * u) * std::sin((u - p / 4) * 2 * kPi / p);
    return 0.5f * std::pow(2.0f, -10 * u) * std::sin((u - p / 4) * 2 * kPi / p) + 1;
}

// The two later arcs are measured from their middles: 9/11 dips to 0.9375 and 21/22 to 0.984375,
// and both rise back to 1 at their ends.
float EaseBounce::bounceTime(float t) {
    if (t >= 1.0f) return 1.0f; // exact landing
    if (t < 8.0f / 11.0f) return 1.9f * t * t;
    if (t < 10.0f / 11.0f) {
        float u = t - 9.0f / 11.0f;
        return 7.5625f * u * u + 0.9375f;
    }
    float u = t - 21.0f / 22.0f;
    return 7.5625f * u * u + 0.984375f;
}
float EaseBounceIn::curve(float t) const { return 1 - bounceTime(1 - t); }
float EaseBounceOut::curve(float t) const { return bounceTime(t); }
float EaseBounceInOut::curve(float t) const {
    if (t < 0.5f) return 0.5f * (1 - bounceTime(1 - 2 * t));
    return 0.5f * bounceTime(2 * t - 1) + 0.5f;
}

// Below about t = 0.092 the result is negative; at t = 1 the bracket gives 1.10158 - 0.10158 = 1.
float EaseBackIn::curve(float t) const { return t * t * (1.10158f * t - 0.10158f); }
float EaseBackOut::curve(float t) const {
    float u = t - 1;
    return u * u * (2.00158f * u + 1.00158f) + 1;
}
float EaseBackInOut::curve(float t) const {
    float u = 2 * t;
    if (u < 1) return 0.5f * u * u * (3.5949094f * u - 2.5949094f);
    float v = u - 2;
    return 0.5f * v * v * (3.5949094f * v + 2.5949094f) + 1;
}

} // namespace engine

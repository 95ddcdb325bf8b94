/*
 * Turns the elapsed fraction of the action into a frame index and touches the sprite only when
 * that index changes. The earlier frame is noted at start and put back at the end or on stop if
 * asked for.
 */
#include "engine/graphics/Animate.h"

#include "engine/graphics/Sprite.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::shared_ptr<Animate> Animate::create(std::vector<std::string> frameNames, double delayPerFrame,
                                         bool restoreOriginalFrame) {
    // The negated test also catches NaN. A delay of 0 gives a duration of 0, and update() then
    // picks the last frame.
    if (!(delayPerFrame > 0) || !std::isfinite(delayPerFrame)) delayPerFrame = 0;
    return std::shared_ptr<Animate>(new Animate(std::move(frameNames), delayPerFrame, restoreOriginalFrame));
}

Animate::Animate(std::vector<std::string> frames, double delay, bool restore)
    : FiniteTimeAction(delay * static_cast<double>(frames.size())), frames_(std::move(frames)), delay_(delay),
      restore_(restore) {}

void Animate::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    shown_ = -1;
    auto* s = dynamic_cast<Sprite*>(target);
    original_ = s ? s->getSpriteFrameName() : "";
}

void Animate::update(float t) {
    auto* s = dynamic_cast<Sprite*>(target_);
    if (!s || frames_.empty()) return;
    const int n = static_cast<int>(frames_.size());
    // Frame i shows from i × delay; the last one stays at the end.
    int i = duration_ > 0 ? static_cast<int>(std::floor(static_cast<double>(t) * n + 1e-6)) : n - 1;
    // At t = 1 the index is n, one too many. The 1e-6 above helps floats just under a boundary:
    // 0.7f × 10 is 6.9999999 and still picks frame 7.
    i = std::clamp(i, 0, n - 1);
    if (t >= 1.0f && restore_ && !original_.empty()) {
        s->setSpriteFrame(original_);
        shown_ = -1;
        return;
    }
    if (i != shown_) {
        s->setSpriteFrame(frames_[static_cast<size_t>(i)]);
        shown_ = i;
    }
}

void Animate::stop() {
    if (restore_ && !original_.empty())
        if (auto* s = dynamic_cast<Sprite*>(target_)) s->setSpriteFrame(original_);
    FiniteTimeAction::stop();
}

} // namespace engine

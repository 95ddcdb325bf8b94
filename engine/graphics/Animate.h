#pragma once
// A frame animation: shows atlas frames one after another on a Sprite.
// Only its end is an event for the clock; the frame in between is picked
// from the elapsed time, so a fast-forward lands on the same frame as real
// frames would.

#include "engine/actions/Action.h"

#include <string>
#include <vector>

namespace engine {

class Animate : public FiniteTimeAction {
public:
    // Lasts frames × delay. With restoreOriginalFrame the sprite shows its
    // earlier frame again when the animation ends or is stopped.
    static std::shared_ptr<Animate> create(std::vector<std::string> frameNames, double delayPerFrame,
                                           bool restoreOriginalFrame = false);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    const std::vector<std::string>& frames() const { return frames_; }
    double delayPerFrame() const { return delay_; }

private:
    Animate(std::vector<std::string> frames, double delay, bool restore);
    std::vector<std::string> frames_;
    double delay_;
    bool restore_;
    std::string original_;
    int shown_ = -1;
};

} // namespace engine

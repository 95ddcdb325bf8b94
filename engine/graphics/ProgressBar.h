#pragma once
// A horizontal bar that shows part of a picture, filled from the left: at
// 40 % only the left 40 % of the sprite is drawn. Content size and anchor
// (centre) are the sprite's.

#include "engine/actions/Action.h"
#include "engine/graphics/Sprite.h"

#include <memory>
#include <string>

namespace engine {

class ProgressBar : public Node {
public:
    static std::shared_ptr<ProgressBar> create(SpritePtr sprite);
    // A picture file or atlas frame.
    static std::shared_ptr<ProgressBar> create(const std::string& picture);

    // 0..100, clamped (NaN counts as 0).
    void setPercentage(float percent);
    float getPercentage() const { return percent_; }
    Sprite* getSprite() const { return sprite_.get(); }
    void setSprite(SpritePtr sprite);

    void draw(Renderer& r, const DrawState& st) override;

private:
    SpritePtr sprite_;
    float percent_ = 100;
};

// Runs a ProgressBar's percentage to `percent` over `duration` seconds.
class ProgressTo : public FiniteTimeAction {
public:
    static std::shared_ptr<ProgressTo> create(double duration, float percent);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    ProgressTo(double d, float p) : FiniteTimeAction(d), to_(p) {}
    float to_, from_ = 0;
};

} // namespace engine

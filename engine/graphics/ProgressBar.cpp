/*
 * Draws a cut-off sprite as a progress bar and animates its fill. The percentage is kept within
 * 0..100 on the way in, so draw() can pass it on as a fraction to Sprite::drawPart(), after
 * merging tint, opacity and any stretch into a copy of the draw state. ProgressTo reads the
 * starting percentage once when it gets its target, then interpolates from there on each update.
 */
#include "engine/graphics/ProgressBar.h"

#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::shared_ptr<ProgressBar> ProgressBar::create(SpritePtr sprite) {
    auto p = std::make_shared<ProgressBar>();
    p->setAnchorPoint({0.5f, 0.5f});
    p->setSprite(std::move(sprite));
    return p;
}

std::shared_ptr<ProgressBar> ProgressBar::create(const std::string& picture) { return create(Sprite::create(picture)); }

void ProgressBar::setSprite(SpritePtr sprite) {
    sprite_ = std::move(sprite);
    setContentSize(sprite_ ? sprite_->getContentSize() : Size());
}

void ProgressBar::setPercentage(float percent) {
    percent_ = std::isnan(percent) ? 0 : std::clamp(percent, 0.0f, 100.0f);
}

void ProgressBar::draw(Renderer& r, const DrawState& st) {
    if (!sprite_ || r.isNull() || percent_ <= 0) return;
    // The sprite is drawn in our own space: our content size is its size.
    DrawState s = st;
    s.color = {static_cast<uint8_t>(st.color.r * sprite_->getColor().r / 255),
               static_cast<uint8_t>(st.color.g * sprite_->getColor().g / 255),
               static_cast<uint8_t>(st.color.b * sprite_->getColor().b / 255)};
    s.opacity = static_cast<uint8_t>(st.opacity * sprite_->getOpacity() / 255);
    const Size own = getContentSize(), pic = sprite_->getContentSize();
    // The bar may have been resized after the sprite was set. A 200 wide bar over a 100 wide
    // picture scales x by 2; the size test also prevents a division by zero.
    if (pic.width > 0 && pic.height > 0 && !(own == pic)) {
        Affine stretch;
        stretch.a = own.width / pic.width;
        stretch.d = own.height / pic.height;
        s.world = st.world * stretch;
    }
    sprite_->drawPart(r, s, 0, percent_ / 100.0f);
}

std::shared_ptr<ProgressTo> ProgressTo::create(double duration, float percent) {
    return std::shared_ptr<ProgressTo>(new ProgressTo(duration, percent));
}

void ProgressTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    if (auto* p = dynamic_cast<ProgressBar*>(target)) from_ = p->getPercentage();
}

void ProgressTo::update(float t) {
    // At t = 0.5, a run from 20 to 80 sets 50. A target that is not a ProgressBar is left alone.
    if (auto* p = dynamic_cast<ProgressBar*>(target_)) p->setPercentage(from_ + (to_ - from_) * t);
}

} // namespace engine

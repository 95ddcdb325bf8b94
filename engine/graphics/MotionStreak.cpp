/*
 * Draws a trail behind a moving node. Drawing first samples the node's position into a queue of
 * timed joints in parent coordinates, dropping those older than the fade time, then widens the
 * joints into a strip of quads whose alpha falls with age. While at least two joints remain on an
 * active node, the scheduler is asked to hold frames, so the trail can fade after movement stops.
 * Leaving the scene or destruction releases that request.
 */
#include "engine/graphics/MotionStreak.h"

#include "engine/core/Director.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteFrameCache.h"
#include "engine/graphics/TextureCache.h"
#include "engine/core/Resources.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
double now() { return Director::getInstance().getScheduler().now(); }
}

MotionStreak::MotionStreak() = default;

std::shared_ptr<MotionStreak> MotionStreak::create(float fadeSeconds, float minSegment, float strokeWidth, Color3B color,
                                                   const std::string& textureFile) {
    auto s = std::make_shared<MotionStreak>();
    // NaN, infinite, zero or negative arguments fall back to a default, since the fade time is
    // later a divisor.
    s->fade_ = std::isfinite(fadeSeconds) && fadeSeconds > 0 ? fadeSeconds : 0.5f;
    s->minSeg_ = std::isfinite(minSegment) && minSegment > 0 ? minSegment : 1;
    s->stroke_ = std::isfinite(strokeWidth) && strokeWidth > 0 ? strokeWidth : 1;
    s->setColor(color);
    if (!textureFile.empty()) {
        if (Resources::exists(textureFile)) {
            s->texture_ = TextureCache::getInstance().addImage(textureFile);
            // A picture that fails to load leaves texture_ null, and draw then takes the flat
            // colour branch.
            if (s->texture_)
                s->texRect_ = Rect(0, 0, static_cast<float>(s->texture_->width()), static_cast<float>(s->texture_->height()));
        } else if (const SpriteFrame* f = SpriteFrameCache::getInstance().getFrame(textureFile)) {
            s->texture_ = f->texture;
            s->texRect_ = f->rect;
        } else {
            logOnce("MotionStreak: no picture or frame named " + textureFile + ", drawing a plain ribbon");
        }
    }
    return s;
}

// Call it after moving the node far at once; otherwise the next ribbon has a segment spanning the
// jump.
void MotionStreak::reset() { points_.clear(); }

void MotionStreak::sample() {
    const double t = now();
    while (!points_.empty() && t - points_.front().time > fade_) points_.pop_front();
    const Vec2 p = getPosition();
    // A node at rest adds no joint until its last one expires, so it settles at a single point,
    // too few to draw.
    if (points_.empty() || points_.back().pos.distance(p) >= minSeg_) points_.push_back({p, t});
    // A ribbon longer than this would only be drawn over itself.
    while (points_.size() > 512) points_.pop_front();
}

MotionStreak::~MotionStreak() {
    // The streak may outlive the Director at shutdown, hence the check before touching the
    // scheduler.
    if (Director::exists()) Director::getInstance().getScheduler().holdFrames(this, false);
}

void MotionStreak::onExit() {
    Node::onExit();
    Director::getInstance().getScheduler().holdFrames(this, false);
}

void MotionStreak::draw(Renderer& r, const DrawState& st) {
    if (r.isNull()) return;
    sample();
    // A trail fades on its own: the next frames are wanted until it is gone.
    Director::getInstance().getScheduler().holdFrames(this, isActive() && points_.size() >= 2);
    // Tested after sampling, so a fully transparent streak still records its path.
    if (points_.size() < 2 || st.opacity == 0) return;
    // Our trail lies in the parent's space: undo our own transform.
    const Affine parentWorld = st.world * nodeToParentTransform().inverse();
    const double t = now();
    const float half = stroke_ / 2;
    // The head is where we are now, even between joints.
    std::vector<Point> pts(points_.begin(), points_.end());
    // This extra head lives only in the local copy; stored joints keep their minimum spacing.
    if (pts.back().pos.distance(getPosition()) > 0.01f) pts.push_back({getPosition(), t});
    const size_t n = pts.size();
    std::vector<Vec2> left(n), right(n);
    std::vector<uint8_t> alpha(n);
    for (size_t i = 0; i < n; ++i) {
        // The direction at a joint runs from its previous to its next neighbour, so adjoining
        // quads share an edge. The two ends use themselves as the missing neighbour.
        const Vec2 a = pts[i > 0 ? i - 1 : 0].pos, b = pts[i + 1 < n ? i + 1 : n - 1].pos;
        Vec2 d = b - a;
        const float len = d.length();
        // Coinciding neighbours give no direction; a fixed one avoids dividing by zero.
        d = len > 1e-4f ? d / len : Vec2(1, 0);
        const Vec2 normal(-d.y, d.x);
        left[i] = parentWorld.apply(pts[i].pos + normal * half);
        right[i] = parentWorld.apply(pts[i].pos - normal * half);
        // With a fade of 0.5 s and opacity 200, a joint 0.125 s old has age 0.25 and alpha 150.
        const double age = std::clamp((t - pts[i].time) / fade_, 0.0, 1.0);
        alpha[i] = static_cast<uint8_t>(std::lround((1 - age) * st.opacity));
    }
    const bool textured = texture_ && texture_->native();
    for (size_t i = 0; i + 1 < n; ++i) {
        const Vec2 q[4] = {right[i], right[i + 1], left[i + 1], left[i]};
        if (textured) {
            // The picture runs along the ribbon, one slice per segment.
            const float u0 = texRect_.minX() + texRect_.size.width * static_cast<float>(i) / static_cast<float>(n - 1);
            const float u1 = texRect_.minX() + texRect_.size.width * static_cast<float>(i + 1) / static_cast<float>(n - 1);
            // A 64 wide picture over 5 joints gives slices of 16, so segment 1 covers 16 to 32.
            // The minimum keeps the slice from becoming empty.
            const Rect src(u0, texRect_.minY(), std::max(0.01f, u1 - u0), texRect_.size.height);
            // A textured quad takes one tint, so the two end alphas are averaged; the flat ribbon
            // blends between them instead.
            const uint8_t a = static_cast<uint8_t>((alpha[i] + alpha[i + 1]) / 2);
            if (a) r.drawTexture(*texture_, src, q, Color4B(st.color, a), additive_);
        } else {
            const Color4B c[4] = {Color4B(st.color, alpha[i]), Color4B(st.color, alpha[i + 1]), Color4B(st.color, alpha[i + 1]),
                                  Color4B(st.color, alpha[i])};
            r.fillQuad(q, c);
        }
    }
}

} // namespace engine

#include "engine/render/FrameRecord.h"

#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {
constexpr uint64_t kFnvOffset = 1469598103934665603ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;
} // namespace

void FrameRecord::begin(Size framePixels) {
    commands_.clear();
    clips_.clear();
    frame_ = framePixels;
    hash_ = kFnvOffset;
    mix(&frame_, sizeof frame_);
    const Affine& v = viewTransform();
    const float m[6] = {v.a, v.b, v.c, v.d, v.tx, v.ty};
    mix(m, sizeof m);
}

void FrameRecord::mix(const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) {
        hash_ ^= p[i];
        hash_ *= kFnvPrime;
    }
}

void FrameRecord::mixCorners(const Vec2 corners[4]) {
    // In pixels, as the device draws them.
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = view_.apply(corners[i]);
        mix(&p.x, sizeof p.x);
        mix(&p.y, sizeof p.y);
    }
}

bool FrameRecord::showsNothing(const Vec2 corners[4]) const {
    Vec2 p = view_.apply(corners[0]);
    float x0 = p.x, x1 = p.x, y0 = p.y, y1 = p.y;
    for (int i = 1; i < 4; ++i) {
        p = view_.apply(corners[i]);
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    const PixelRect area = clips_.empty() ? PixelRect{0, 0, frame_.width, frame_.height} : clips_.back();
    return area.x1 <= area.x0 || area.y1 <= area.y0 || x1 <= area.x0 || x0 >= area.x1 || y1 <= area.y0 ||
           y0 >= area.y1;
}

void FrameRecord::clear(Color4B color) {
    Command c;
    c.kind = Kind::Clear;
    c.colors[0] = color;
    commands_.push_back(c);
    clips_.clear();
    const uint8_t k = 1;
    mix(&k, 1);
    mix(&color, sizeof color);
}

void FrameRecord::fillQuad(const Vec2 corners[4], const Color4B colors[4]) {
    Command c;
    c.kind = Kind::Fill;
    std::copy(corners, corners + 4, c.corners);
    std::copy(colors, colors + 4, c.colors);
    commands_.push_back(c);
    if (showsNothing(corners)) return;
    const uint8_t k = 2;
    mix(&k, 1);
    mixCorners(corners);
    for (int i = 0; i < 4; ++i) mix(&colors[i], sizeof colors[i]);
}

void FrameRecord::drawTexture(Texture& texture, const Rect& src, const Vec2 corners[4], Color4B tint, bool additive) {
    Command c;
    c.kind = Kind::Picture;
    c.texture = &texture;
    c.rect = src;
    std::copy(corners, corners + 4, c.corners);
    c.colors[0] = tint;
    c.additive = additive;
    commands_.push_back(c);
    if (showsNothing(corners)) return;
    const uint8_t k = 3;
    mix(&k, 1);
    const uint64_t serial = texture.serial();
    mix(&serial, sizeof serial);
    const bool drawable = texture.drawable(), opaque = texture.isOpaque();
    mix(&drawable, 1);
    mix(&opaque, 1);
    const float r[4] = {src.origin.x, src.origin.y, src.size.width, src.size.height};
    mix(r, sizeof r);
    mixCorners(corners);
    mix(&tint, sizeof tint);
    mix(&additive, 1);
}

void FrameRecord::pushClip(const Rect& world) {
    Command c;
    c.kind = Kind::PushClip;
    c.rect = world;
    commands_.push_back(c);
    const Vec2 a = view_.apply(world.origin), b = view_.apply({world.maxX(), world.maxY()});
    PixelRect px{std::floor(std::min(a.x, b.x)), std::floor(std::min(a.y, b.y)), 0, 0};
    px.x1 = px.x0 + std::ceil(std::fabs(b.x - a.x));
    px.y1 = px.y0 + std::ceil(std::fabs(b.y - a.y));
    if (!clips_.empty()) {
        const PixelRect& o = clips_.back();
        px = {std::max(px.x0, o.x0), std::max(px.y0, o.y0), std::min(px.x1, o.x1), std::min(px.y1, o.y1)};
    }
    clips_.push_back(px);
    const uint8_t k = 4;
    mix(&k, 1);
    const float r[4] = {px.x0, px.y0, px.x1, px.y1};
    mix(r, sizeof r);
}

void FrameRecord::popClip() {
    Command c;
    c.kind = Kind::PopClip;
    commands_.push_back(c);
    if (!clips_.empty()) clips_.pop_back();
    const uint8_t k = 5;
    mix(&k, 1);
}

void FrameRecord::replay(Renderer& out) const {
    out.setViewTransform(view_);
    for (const Command& c : commands_) {
        switch (c.kind) {
        case Kind::Clear:
            out.clear(c.colors[0]);
            break;
        case Kind::Fill:
            out.fillQuad(c.corners, c.colors);
            break;
        case Kind::Picture:
            out.drawTexture(*c.texture, c.rect, c.corners, c.colors[0], c.additive);
            break;
        case Kind::PushClip:
            out.pushClip(c.rect);
            break;
        case Kind::PopClip:
            out.popClip();
            break;
        }
    }
}

} // namespace engine

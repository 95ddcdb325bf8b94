/*
 * Turns a picture name or a texture into a textured quad on the scene graph. Names are looked up
 * in SpriteFrameCache for atlas frames and TextureCache for files, and a hit ends in show(), which
 * sets texture, rectangle and content size together. draw() is drawPart() over the full width; it
 * first lets refreshIfStale() replace a texture from an earlier render generation, then cuts
 * source rectangle and corners by the same fractions. That reload relies on frameName_ and
 * fromFrame_ to know what to fetch.
 */
#include "engine/graphics/Sprite.h"

#include "engine/core/Director.h"
#include "engine/core/Resources.h"
#include "engine/graphics/TextureCache.h"
#include "engine/render/Renderer.h"

#include <algorithm>

namespace engine {

namespace {
float contentScale() { return Director::getInstance().getContentScaleFactor(); }
} // namespace

Sprite::Sprite() { setAnchorPoint({0.5f, 0.5f}); }

SpritePtr Sprite::create() { return std::make_shared<Sprite>(); }

SpritePtr Sprite::create(const std::string& file) {
    auto s = std::make_shared<Sprite>();
    s->setTexture(file);
    return s;
}

SpritePtr Sprite::createWithSpriteFrameName(const std::string& frameName) {
    auto s = std::make_shared<Sprite>();
    if (!s->useFrame(frameName) && !s->useFile(frameName)) {
        logOnce("Sprite: no frame or picture named " + frameName);
        // The sprite stays empty but still reports the name that was asked for.
        s->frameName_ = frameName;
    }
    return s;
}

SpritePtr Sprite::createWithTexture(TexturePtr texture, Rect rect) {
    auto s = std::make_shared<Sprite>();
    s->setTexture(std::move(texture), rect);
    return s;
}

// Callers set frameName_ and fromFrame_ themselves. A null texture empties the sprite and sets its
// size to 0.
void Sprite::show(TexturePtr texture, Rect rect) {
    texture_ = std::move(texture);
    generation_ = renderGeneration();
    if (!texture_) {
        rect_ = {};
        setContentSize({});
        return;
    }
    if (rect.size.width <= 0 || rect.size.height <= 0)
        rect = Rect(0, 0, static_cast<float>(texture_->width()), static_cast<float>(texture_->height()));
    rect_ = rect;
    const float k = contentScale();
    // With a scale factor of 2, a 128 pixel wide picture becomes 64 units wide.
    setContentSize({rect.size.width / k, rect.size.height / k});
}

bool Sprite::useFrame(const std::string& name) {
    const SpriteFrame* f = SpriteFrameCache::getInstance().getFrame(name);
    if (!f || !f->texture) return false;
    show(f->texture, f->rect);
    frameName_ = name;
    fromFrame_ = true;
    return true;
}

bool Sprite::useFile(const std::string& file) {
    // Checking first keeps TextureCache from logging a missing file when the name may still turn
    // out to be a frame.
    if (!Resources::exists(file)) return false;
    TexturePtr t = TextureCache::getInstance().addImage(file);
    if (!t) return false;
    show(std::move(t), {});
    frameName_ = file;
    fromFrame_ = false;
    return true;
}

bool Sprite::setSpriteFrame(const std::string& frameName) {
    if (useFrame(frameName)) return true;
    logOnce("Sprite: no frame named " + frameName);
    return false;
}

bool Sprite::setTexture(const std::string& file) {
    if (useFile(file) || useFrame(file)) return true;
    logOnce("Sprite: no picture named " + file);
    // A sprite that already shows something keeps both its picture and its name.
    if (!texture_) frameName_ = file;
    return false;
}

void Sprite::setTexture(TexturePtr texture, Rect rect) {
    // The name has to be read before the texture is moved into show().
    frameName_ = texture ? texture->name() : "";
    fromFrame_ = false;
    show(std::move(texture), rect);
}

void Sprite::refreshIfStale() {
    if (!texture_ || texture_->drawable() || generation_ == renderGeneration()) return;
    // Our texture belonged to a drawing device that is gone: fetch the
    // picture again for the current one (same name, same size).
    const std::string name = frameName_;
    // show() resets the content size from the picture, which would undo a size set by the owner,
    // so it is put back afterwards.
    const Size keep = getContentSize();
    bool ok = fromFrame_ ? useFrame(name) : useFile(name);
    if (ok) setContentSize(keep);
    // Stamped even after a failed reload, so the fetch is tried once per generation and not on
    // every draw.
    generation_ = renderGeneration();
}

void Sprite::quad(float fromX, float toX, Vec2 out[4], const DrawState& st) const {
    const Size s = getContentSize();
    float x0 = fromX * s.width, x1 = toX * s.width;
    float y0 = 0, y1 = s.height;
    // Flipping mirrors the part about the whole sprite. For width 100 and fractions 0 to 0.4, x
    // runs from 100 to 60, so the picture's left 40 % appears at the right end.
    if (isFlippedX()) {
        x0 = s.width - x0;
        x1 = s.width - x1;
    }
    if (isFlippedY()) std::swap(y0, y1);
    // Texture corners bottom-left, bottom-right, top-right, top-left go to
    // these points (swapped sides mirror the picture).
    out[0] = st.world.apply({x0, y0});
    out[1] = st.world.apply({x1, y0});
    out[2] = st.world.apply({x1, y1});
    out[3] = st.world.apply({x0, y1});
}

void Sprite::draw(Renderer& r, const DrawState& st) { drawPart(r, st, 0, 1); }

void Sprite::drawPart(Renderer& r, const DrawState& st, float fromX, float toX) {
    if (r.isNull() || !texture_ || st.opacity == 0) return;
    refreshIfStale();
    // The renderer decodes the picture only if it is on screen.
    if (!texture_ || !texture_->drawable()) return;
    fromX = std::clamp(fromX, 0.0f, 1.0f);
    toX = std::clamp(toX, 0.0f, 1.0f);
    if (toX <= fromX) return;
    Rect src = rect_;
    // For a frame at x = 64 that is 200 wide, fractions 0 to 0.4 read 80 pixels starting at 64.
    // quad() narrows the target by the same share, so the picture is cut and not squeezed.
    src.origin.x = rect_.origin.x + rect_.size.width * fromX;
    src.size.width = rect_.size.width * (toX - fromX);
    Vec2 corners[4];
    quad(fromX, toX, corners, st);
    r.drawTexture(*texture_, src, corners, Color4B(st.color, st.opacity), additive_);
}

std::shared_ptr<SpriteBatchNode> SpriteBatchNode::create(const std::string& file, int) {
    auto b = std::make_shared<SpriteBatchNode>();
    b->file_ = file;
    // The texture is null when the file cannot be loaded; the node is returned all the same.
    b->texture_ = TextureCache::getInstance().addImage(file);
    return b;
}

} // namespace engine

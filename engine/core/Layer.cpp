/*
 * Draws flat and gradient rectangles over a node's content area. Each draw takes the DrawState
 * that Node::visit worked out, puts the content corners through its world transform and gives the
 * renderer one colour per corner.
 */
#include "engine/core/Layer.h"

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
// Corners run around the rectangle from the local origin, bottom edge first; the gradient's colour
// array relies on this order.
void quadOf(const Node& n, const Node::DrawState& st, Vec2 out[4]) {
    Size s = n.getContentSize();
    out[0] = st.world.apply({0, 0});
    out[1] = st.world.apply({s.width, 0});
    out[2] = st.world.apply({s.width, s.height});
    out[3] = st.world.apply({0, s.height});
}
// 255 is the neutral factor: a channel of 200 under a tint of 128 gives 200 * 128 / 255 = 100.
Color4B modulate(Color4B c, const Node::DrawState& st) {
    return {static_cast<uint8_t>(c.r * st.color.r / 255), static_cast<uint8_t>(c.g * st.color.g / 255),
            static_cast<uint8_t>(c.b * st.color.b / 255), static_cast<uint8_t>(c.a * st.opacity / 255)};
}
} // namespace

std::shared_ptr<Layer> Layer::create() { return std::make_shared<Layer>(); }
Layer::Layer() {
    if (Director::exists()) setContentSize(Director::getInstance().getVisibleSize());
}

std::shared_ptr<LayerColor> LayerColor::create(Color4B color) { return std::make_shared<LayerColor>(color); }
std::shared_ptr<LayerColor> LayerColor::create(Color4B color, float w, float h) {
    auto l = std::make_shared<LayerColor>(color);
    l->setContentSize({w, h});
    return l;
}
LayerColor::LayerColor(Color4B c) {
    setColor({c.r, c.g, c.b});
    setOpacity(c.a);
}
void LayerColor::draw(Renderer& r, const DrawState& st) {
    if (r.isNull() || st.opacity == 0) return;
    Vec2 q[4];
    quadOf(*this, st, q);
    // st already holds this layer's own colour and opacity multiplied by the inherited ones, so
    // modulate is not applied again.
    Color4B c(st.color, st.opacity);
    Color4B cs[4] = {c, c, c, c};
    r.fillQuad(q, cs);
}

std::shared_ptr<LayerGradient> LayerGradient::create(Color4B start, Color4B end) {
    return std::make_shared<LayerGradient>(start, end);
}
void LayerGradient::draw(Renderer& r, const DrawState& st) {
    if (r.isNull() || st.opacity == 0) return;
    Vec2 q[4];
    quadOf(*this, st, q);
    Color4B a = modulate(start_, st), b = modulate(end_, st);
    Color4B cs[4] = {a, a, b, b};
    r.fillQuad(q, cs);
}

} // namespace engine

#pragma once
// Layers: plain full-screen nodes, and flat or gradient colour fills.

#include "engine/core/Node.h"

namespace engine {

class Layer : public Node {
public:
    static std::shared_ptr<Layer> create();
    Layer();
};

class LayerColor : public Layer {
public:
    static std::shared_ptr<LayerColor> create(Color4B color);
    static std::shared_ptr<LayerColor> create(Color4B color, float width, float height);
    explicit LayerColor(Color4B color);
    void draw(Renderer& r, const DrawState& st) override;
};

// A vertical gradient from `start` (bottom) to `end` (top).
class LayerGradient : public Layer {
public:
    static std::shared_ptr<LayerGradient> create(Color4B start, Color4B end);
    LayerGradient(Color4B start, Color4B end) : start_(start), end_(end) {}
    void setStartColor(Color4B c) { start_ = c; }
    void setEndColor(Color4B c) { end_ = c; }
    void draw(Renderer& r, const DrawState& st) override;

private:
    Color4B start_, end_;
};

} // namespace engine

#pragma once
// What a backend draws with. Nodes describe their pictures in world points
// (y up); the renderer maps points to pixels with the view transform the
// director gives it. The headless renderer draws nothing.

#include "engine/core/Types.h"

#include <algorithm>
#include <cstdint>

namespace engine {

class Texture;

// A rectangle of the frame in whole pixels, [x0, x1) x [y0, y1), y down.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    double area() const { return empty() ? 0.0 : static_cast<double>(x1 - x0) * (y1 - y0); }
    // The smallest box holding both (an empty box adds nothing).
    PixelBox united(const PixelBox& o) const {
        if (o.empty()) return *this;
        if (empty()) return o;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    PixelBox intersected(const PixelBox& o) const {
        const PixelBox b{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
        return b.empty() ? PixelBox{} : b;
    }
    bool operator==(const PixelBox&) const = default;
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // World points -> target pixels (y down), set by the director each frame.
    void setViewTransform(const Affine& worldToPixels) { view_ = worldToPixels; }
    const Affine& viewTransform() const { return view_; }

    virtual bool isNull() const { return false; }
    virtual void clear(Color4B color) = 0;
    // Corners in world points, in the order bottom-left, bottom-right,
    // top-right, top-left, each with its own colour.
    virtual void fillQuad(const Vec2 corners[4], const Color4B colors[4]) = 0;
    // Draws the pixel rectangle `src` of `texture` (origin top-left) onto the
    // quad, modulated by `tint` (alpha is the opacity).
    virtual void drawTexture(Texture& texture, const Rect& src, const Vec2 corners[4], Color4B tint,
                             bool additive) = 0;
    // Clipping to a world-space rectangle (nested clips intersect).
    virtual void pushClip(const Rect& worldRect) = 0;
    virtual void popClip() = 0;
    // Sends whatever is still queued to the device (before a present).
    virtual void flush() {}

    // A picture of the whole frame kept from frame to frame (what stays the
    // same at the bottom of a frame): from beginCache() to endCache() the
    // drawing goes into it, drawCache() copies it onto the frame as it is
    // (with no clip). False when this renderer keeps none.
    virtual bool beginCache() { return false; }
    virtual void endCache() {}
    virtual bool drawCache() { return false; }

    // Redrawing only what changed. A renderer whose target still holds the
    // frame presented last says so with keepsShownFrame(); the director may
    // then limit the next frame to a box of pixels: until that frame is
    // presented, clears and clips stay inside the box, quads wholly outside
    // it are skipped, and the present shows only that part of the frame.
    virtual bool keepsShownFrame() const { return false; }
    virtual void limitTo(const PixelBox& box) { (void)box; }

    // What the drawing of frames cost since the last reset: quads asked for,
    // quads skipped because nothing of them shows (outside the frame or the
    // clip), the calls that reached the device, and the pixels the quads
    // drawn cover (before clipping; a frame's worth is one screen).
    struct Stats {
        int64_t quads = 0, culled = 0, calls = 0;
        double pixels = 0;
    };
    const Stats& stats() const { return stats_; }
    void resetStats() { stats_ = Stats{}; }

protected:
    Affine view_;
    Stats stats_;
};

// A renderer that accepts everything and draws nothing.
class NullRenderer : public Renderer {
public:
    bool isNull() const override { return true; }
    void clear(Color4B) override {}
    void fillQuad(const Vec2*, const Color4B*) override {}
    void drawTexture(Texture&, const Rect&, const Vec2*, Color4B, bool) override {}
    void pushClip(const Rect&) override {}
    void popClip() override {}
};

} // namespace engine

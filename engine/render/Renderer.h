#pragma once
// What a backend draws with. Nodes describe their pictures in world points
// (y up); the renderer maps points to pixels with the view transform the
// director gives it. The headless renderer draws nothing.

#include "engine/core/Types.h"

#include <cstdint>

namespace engine {

class Texture;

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

#pragma once
// One frame's drawing, kept as a list of renderer calls: the director draws
// the scene into it, compares its signature with the frame on screen, and
// plays it into the real renderer only when the picture changed. The
// signature covers everything that decides the picture (pictures by their
// serial, corners in pixels, colours, blending, clips) and leaves out quads
// that show nothing (outside the frame or the clip), so a node moving off
// screen changes nothing.
//
// Textures are kept by reference: a record is played in the same frame it
// was made in, while the scene that drew it still holds every picture.

#include "engine/render/Renderer.h"

#include <cstdint>
#include <vector>

namespace engine {

class FrameRecord : public Renderer {
public:
    // Starts a new frame of `framePixels` (the target's size), drawn with
    // the view transform already set on this renderer.
    void begin(Size framePixels);
    // What the picture depends on, so far.
    uint64_t signature() const { return hash_; }
    // Draws the record into `out` (with this record's view transform).
    void replay(Renderer& out) const;
    size_t size() const { return commands_.size(); }

    void clear(Color4B color) override;
    void fillQuad(const Vec2 corners[4], const Color4B colors[4]) override;
    void drawTexture(Texture& texture, const Rect& src, const Vec2 corners[4], Color4B tint, bool additive) override;
    void pushClip(const Rect& worldRect) override;
    void popClip() override;

private:
    enum class Kind : uint8_t { Clear, Fill, Picture, PushClip, PopClip };
    struct Command {
        Kind kind = Kind::Clear;
        bool additive = false;
        Texture* texture = nullptr;
        Rect rect; // src of a picture, world rectangle of a clip
        Vec2 corners[4];
        Color4B colors[4];
    };
    struct PixelRect {
        float x0, y0, x1, y1;
    };
    // True when nothing of the quad lies inside the frame and the clip.
    bool showsNothing(const Vec2 corners[4]) const;
    void mix(const void* data, size_t bytes);
    void mixCorners(const Vec2 corners[4]);

    std::vector<Command> commands_;
    std::vector<PixelRect> clips_;
    Size frame_;
    uint64_t hash_ = 0;
};

} // namespace engine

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
#include <cstddef>
#include <vector>

namespace engine {

class FrameRecord : public Renderer {
public:
    // Starts a new frame of `framePixels` (the target's size), drawn with
    // the view transform already set on this renderer.
    void begin(Size framePixels);
    // What the picture depends on, so far.
    uint64_t signature() const { return hash_; }
    // Draws commands [from, to) of the record into `out` (with this
    // record's view transform); the clips opened before `from` are opened
    // first, without drawing what lies before.
    void replay(Renderer& out, size_t from = 0, size_t to = SIZE_MAX) const;
    size_t size() const { return commands_.size(); }
    // The signature of the first `count` commands alone.
    uint64_t signatureOf(size_t count) const { return count == 0 ? start_ : marks_[count - 1]; }
    // How many leading commands this record shares with `other`.
    size_t sharedPrefix(const FrameRecord& other) const;
    // Pixels covered by the first `count` commands (quads that show; before
    // clipping).
    double pixelsOf(size_t count) const;
    // The box of pixels where this frame's picture may differ from `shown`'s
    // (empty when it cannot; the whole frame when their views differ).
    PixelBox changedBox(const FrameRecord& shown) const;
    // Marks the pictures of the first `count` commands as drawn now (as
    // drawing them would), without drawing them.
    void touchPictures(size_t count) const;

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
        bool shows = true; // a quad with something inside the frame and the clip
        double pixels = 0;
        PixelBox box;     // what it may touch, for a quad that shows or a clear
        uint64_t own = 0; // what it draws (the clip it draws in included)
    };
    struct PixelRect {
        float x0, y0, x1, y1;
    };
    // The quad's bounds in pixels, and what the frame and the clip leave of
    // the frame to draw in.
    PixelRect boundsOf(const Vec2 corners[4]) const;
    PixelRect drawArea() const;
    // True when nothing of the quad lies inside the frame and the clip.
    bool showsNothing(const Vec2 corners[4]) const;
    // The whole pixels the quad may touch, inside the frame and the clip.
    PixelBox boxOf(const Vec2 corners[4]) const;
    PixelBox wholeFrame() const;
    void mix(const void* data, size_t bytes);
    void mixCorners(const Vec2 corners[4]);
    double area(const Vec2 corners[4]) const;
    void add(Command c);

    std::vector<Command> commands_;
    std::vector<uint64_t> marks_; // signature after each command
    uint64_t start_ = 0;          // signature before the first
    std::vector<PixelRect> clips_;
    Size frame_;
    uint64_t hash_ = 0;
    uint64_t own_ = 0; // of the command being recorded
};

} // namespace engine

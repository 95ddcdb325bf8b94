#pragma once
// A TrueType (or OpenType) face opened at one pixel size, for labels: line
// metrics, text widths and rendering into RGBA images. Backed by SDL_ttf,
// which needs no window, so the headless backend measures text exactly as
// the SDL one does.

#include "engine/core/Types.h"
#include "engine/render/Image.h"

#include <memory>
#include <string>

namespace engine {

class Font {
public:
    // Null when the file cannot be opened as a font.
    static std::shared_ptr<Font> open(const std::string& path, int pixelSize);
    virtual ~Font() = default;

    virtual int pixelSize() const = 0;
    virtual int ascent() const = 0;     // pixels above the baseline
    virtual int descent() const = 0;    // pixels below (positive)
    virtual int lineHeight() const = 0; // distance between baselines
    // Advance width of a UTF-8 line, in pixels.
    virtual int measure(const std::string& utf8) const = 0;
    // Draws one line in `color` with its top-left at (x, y) of `target`,
    // blending over what is there. `outline` > 0 draws the glyphs grown by
    // that many pixels (the outline behind the text); the result is then
    // shifted up-left by `outline` so it stays centred on the plain glyphs.
    virtual void drawLine(Image& target, int x, int y, const std::string& utf8, Color4B color, int outline = 0) = 0;
};
using FontPtr = std::shared_ptr<Font>;

} // namespace engine

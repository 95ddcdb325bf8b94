#pragma once
// A picture on the scene graph: a whole image file or one frame of an
// atlas. Its content size is the picture's pixel size divided by the
// director's content scale factor; its anchor starts at the centre.
// Tint is the node colour, transparency the node opacity, mirroring the
// node's flip flags.
//
// A picture that cannot be found gives a valid empty sprite (size 0, draws
// nothing) and one log line per name; a later setSpriteFrame/setTexture can
// still give it a picture.

#include "engine/core/Node.h"
#include "engine/graphics/SpriteFrameCache.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>

namespace engine {

class Sprite;
using SpritePtr = std::shared_ptr<Sprite>;

class Sprite : public Node {
public:
    static SpritePtr create();
    // An image file; when no such file exists but an atlas frame of that
    // name is loaded, the frame.
    static SpritePtr create(const std::string& file);
    // An atlas frame; falls back to an image file of that name.
    static SpritePtr createWithSpriteFrameName(const std::string& frameName);
    // A rectangle (pixels, origin top-left) of a texture; the whole texture
    // when `rect` is empty.
    static SpritePtr createWithTexture(TexturePtr texture, Rect rect = {});
    Sprite();

    // Shows another frame; the content size follows. False (picture kept)
    // when the frame is unknown.
    bool setSpriteFrame(const std::string& frameName);
    // Shows another image file (or frame of that name, as create does).
    bool setTexture(const std::string& file);
    void setTexture(TexturePtr texture, Rect rect = {});
    // The frame or file name shown now ("" for none).
    const std::string& getSpriteFrameName() const { return frameName_; }
    TexturePtr getTexture() const { return texture_; }
    // Pixel rectangle in the texture, origin top-left.
    Rect getTextureRect() const { return rect_; }
    bool hasPicture() const { return texture_ != nullptr; }

    // Adds colours instead of covering (glows, sparks).
    void setBlendAdditive(bool additive) { additive_ = additive; }
    bool isBlendAdditive() const { return additive_; }

    void draw(Renderer& r, const DrawState& st) override;
    // Draws only the columns between the fractions fromX..toX (0..1) of the
    // width (ProgressBar uses it).
    void drawPart(Renderer& r, const DrawState& st, float fromX, float toX);

private:
    bool useFrame(const std::string& name);
    bool useFile(const std::string& file);
    void show(TexturePtr texture, Rect rect);
    void refreshIfStale();
    void quad(float fromX, float toX, Vec2 out[4], const DrawState& st) const;

    TexturePtr texture_;
    Rect rect_;
    std::string frameName_;
    bool fromFrame_ = false;
    bool additive_ = false;
    uint64_t generation_ = 0; // render generation of texture_
};

// Groups sprites that share one texture. Drawing is the same as a plain
// node's; it exists so scenes can be built the usual way.
class SpriteBatchNode : public Node {
public:
    static std::shared_ptr<SpriteBatchNode> create(const std::string& file, int capacity = 0);
    const std::string& getTextureFile() const { return file_; }
    TexturePtr getTexture() const { return texture_; }

private:
    std::string file_;
    TexturePtr texture_;
};

// Logs `what` once per distinct text for the whole process (missing
// pictures, fonts, sounds).
void logOnce(const std::string& what);

} // namespace engine

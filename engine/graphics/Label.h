#pragma once
// Text on the scene graph, in a TrueType font or a bitmap font (BMFont
// text format, ".fnt" with its page pictures).
//
// TrueType: the font size is in points; glyphs are rendered at
// fontSize × content scale factor pixels. With `dimensions` of positive
// width the text wraps inside that width (at spaces, or inside a word too
// long for a line) and the label's content size is `dimensions` (a zero
// height follows the text); otherwise the content size is the text's own.
// Lines also break at '\n'. The picture is rendered once and again only when
// something that changes it changes; its size is measured the same way on
// both backends, so layout does not depend on drawing.
//
// Shadow offsets and outline sizes are in points (y up: a shadow at
// (2, -2) sits below-right). Neither changes the content size.
//
// Bitmap fonts: glyph pictures are scaled like any picture (pixels divided
// by the content scale factor); `maxWidth` > 0 wraps like dimensions do.
//
// A font file that cannot be found falls back to a standard system face
// (one log line per name); without any face the label is empty. A missing
// bitmap font gives an empty label. Shadow and outline are TrueType only.
// The anchor starts at the centre.

#include "engine/core/Node.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };

class Label;
using LabelPtr = std::shared_ptr<Label>;
struct BitmapFont;

class Label : public Node {
public:
    static LabelPtr createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                  Size dimensions = {}, TextHAlign hAlign = TextHAlign::Center,
                                  TextVAlign vAlign = TextVAlign::Top);
    static LabelPtr createWithBMFont(const std::string& fntFile, const std::string& text,
                                     TextHAlign align = TextHAlign::Left, float maxWidth = 0);
    // Bitmap fonts are read once per file; this forgets them, so the next
    // label reads its file again.
    static void forgetBitmapFonts();
    Label();
    ~Label() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    void setTextColor(Color4B color);
    Color4B getTextColor() const { return textColor_; }
    void enableShadow(Color4B color = {0, 0, 0, 128}, Vec2 offset = {2, -2});
    void disableShadow();
    bool hasShadow() const { return shadow_; }
    Vec2 getShadowOffset() const { return shadowOffset_; }
    // `size` in points.
    void enableOutline(Color4B color, int size = 1);
    void disableOutline();
    bool hasOutline() const { return outline_ > 0; }

    void setDimensions(Size dimensions);
    Size getDimensions() const { return dimensions_; }
    void setMaxLineWidth(float width); // width only; height follows the text
    void setHorizontalAlignment(TextHAlign a);
    void setVerticalAlignment(TextVAlign a);
    TextHAlign getHorizontalAlignment() const { return hAlign_; }
    TextVAlign getVerticalAlignment() const { return vAlign_; }
    void setFontSize(float points);
    float getFontSize() const { return fontSize_; }
    const std::string& getFontFile() const { return fontFile_; }
    bool isBitmapFont() const { return bitmapWanted_; }
    // Lines after wrapping.
    int getLineCount() const { return static_cast<int>(getLines().size()); }
    const std::vector<std::string>& getLines() const;
    // True when a font was found (the fallback counts).
    bool hasFont() const;

    void draw(Renderer& r, const DrawState& st) override;
    // An explicit size replaces the one the text gave.
    void setContentSize(Size s) override;

    // How often the text picture was rendered (tests check it is cached).
    int renderCount() const { return renders_; }

protected:
    void refreshContentSize() const override;

private:
    // A change of text, font or box only marks the layout stale: it is
    // done once, when the label is drawn or its size or lines are asked
    // for, however often the text changed in between.
    void relayout();
    void layoutNow();
    void layoutTTF();
    void layoutBitmap();
    void renderTTF();
    void drawBitmap(Renderer& r, const DrawState& st);
    bool openFont();

    std::string text_;
    std::string fontFile_;
    float fontSize_ = 12;
    Size dimensions_;
    TextHAlign hAlign_ = TextHAlign::Center;
    TextVAlign vAlign_ = TextVAlign::Top;
    Color4B textColor_{255, 255, 255, 255};
    bool shadow_ = false;
    Color4B shadowColor_{0, 0, 0, 128};
    Vec2 shadowOffset_{2, -2};
    int outline_ = 0;
    Color4B outlineColor_{0, 0, 0, 255};

    // TrueType state
    std::shared_ptr<class Font> font_;
    float scale_ = 1;           // content scale factor used for the layout
    std::vector<std::string> lines_;
    std::vector<int> lineWidths_; // pixels
    Size textPixels_;           // block of lines, pixels
    TexturePtr texture_;
    Vec2 textureOrigin_;        // where the picture's bottom-left sits, points
    Size textureSize_;          // points
    bool dirty_ = true;
    bool layoutPending_ = false;
    uint64_t textureGeneration_ = 0;
    int renders_ = 0;

    std::string fontPathOpen_;  // font file font_ was opened for

    // Bitmap font state
    bool bitmapWanted_ = false;
    std::shared_ptr<BitmapFont> bitmap_;
    struct Glyph {
        int page;
        Rect src;   // pixels in the page
        Rect dst;   // points in the label, origin bottom-left
    };
    std::vector<Glyph> glyphs_;
};

} // namespace engine

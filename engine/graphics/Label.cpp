/*
 * Lays out and draws text in two ways: a TTF label is painted into one texture, while a bitmap
 * font label becomes a list of quads cut from shared page textures. Setters that affect the layout
 * only mark it stale through relayout(); layoutNow() does the work once a size, the lines or a
 * draw needs it. Measuring happens in pixels (points times the content scale), and results are
 * divided by that scale again. draw() starts a new layout when the scale has changed, and textures
 * are made again when the render generation differs from the one they were built for.
 */
#include "engine/graphics/Label.h"

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/TextureCache.h"
#include "engine/render/Font.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <unordered_map>

namespace engine {

// ------------------------------------------------------------------ fonts

struct BitmapFont {
    // In pixels with y down: x, y, w, h cut the glyph out of its page, while xoff and yoff place
    // it relative to the pen position and the top of the line.
    struct Char {
        int x, y, w, h, xoff, yoff, advance, page;
    };
    std::string path;
    int lineHeight = 0, base = 0, size = 0;
    std::vector<std::string> pageFiles; // full paths
    std::vector<TexturePtr> pages;
    uint64_t generation = 0;
    std::unordered_map<uint32_t, Char> chars;
    // The key packs the first character into the high 32 bits and the second into the low 32, so
    // the pair is ordered: "AV" and "VA" are separate entries.
    std::unordered_map<uint64_t, int> kerning;

    const Char* find(uint32_t c) const {
        auto it = chars.find(c);
        return it == chars.end() ? nullptr : &it->second;
    }
    int kern(uint32_t a, uint32_t b) const {
        if (kerning.empty()) return 0;
        auto it = kerning.find(static_cast<uint64_t>(a) << 32 | b);
        return it == kerning.end() ? 0 : it->second;
    }
    // Keeps pages parallel to pageFiles. One entry is pushed per file whatever addImage returns,
    // so a glyph's page number indexes both lists.
    void loadPages() {
        if (generation == renderGeneration() && pages.size() == pageFiles.size()) return;
        pages.clear();
        for (const auto& f : pageFiles) pages.push_back(TextureCache::getInstance().addImage(f));
        generation = renderGeneration();
    }
};

namespace {

float contentScale() { return Director::getInstance().getContentScaleFactor(); }

// Standard faces for a font file that is missing.
const char* const kFallbackFaces[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
};

// Returns the named file if it resolves, else the first fallback face that exists, else an empty
// string, which leaves the label without a font.
std::string fontPath(const std::string& file) {
    std::string p = Resources::fullPath(file);
    if (!p.empty()) return p;
    for (const char* f : kFallbackFaces) {
        if (Resources::exists(f)) {
            logOnce("Label: no font named " + file + ", using " + f);
            return f;
        }
    }
    logOnce("Label: no font named " + file + " and no fallback face");
    return "";
}

// The pixel size is part of the key because a Font is opened for one size. A failed open is cached
// as null too, so the same path and size are not tried again.
FontPtr openFont(const std::string& path, int px) {
    static std::map<std::pair<std::string, int>, FontPtr> cache;
    auto key = std::make_pair(path, px);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    FontPtr f = Font::open(path, px);
    if (!f) logOnce("Label: cannot open font " + path);
    cache[key] = f;
    return f;
}

// One UTF-8 code point starting at s[i]; i moves past it. Broken bytes
// count as one character each.
uint32_t nextCodePoint(const std::string& s, size_t& i) {
    const auto c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // A sequence cut off by the end of the string is read as a single byte, which keeps the loop
    // below within s.
    if (i + static_cast<size_t>(len) > s.size()) len = 1;
    // Keeps the payload bits of the lead byte; each following byte adds six more. For C3 A9 this
    // gives 3, then 3 << 6 | 0x29 = 0xE9.
    uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1f : len == 3 ? c & 0x0f : c & 0x07;
    for (int k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((cc & 0xc0) != 0x80) {
            len = 1;
            cp = c;
            break;
        }
        cp = cp << 6 | (cc & 0x3f);
    }
    i += static_cast<size_t>(len);
    return cp;
}

size_t nextBoundary(const std::string& s, size_t i) {
    nextCodePoint(s, i);
    return i;
}

// Greedy word wrap: lines break at '\n', and at spaces when a line would
// get wider than `maxWidth` (0: never); a word wider than a line is cut
// between characters.
std::vector<std::string> wrap(const std::string& text, float maxWidth, const std::function<float(const std::string&)>& width) {
    std::vector<std::string> lines;
    std::string para;
    std::istringstream in(text);
    while (std::getline(in, para)) {
        if (maxWidth <= 0) {
            lines.push_back(para);
            continue;
        }
        std::string line;
        size_t pos = 0;
        bool first = true;
        // The <= lets an empty paragraph through once, so blank lines survive. It also yields an
        // empty last word after a trailing space, which keeps that space on the line.
        while (pos <= para.size()) {
            size_t sp = para.find(' ', pos);
            if (sp == std::string::npos) sp = para.size();
            std::string word = para.substr(pos, sp - pos);
            pos = sp + 1;
            // Uses a flag instead of testing for an empty line, because a leading space makes the
            // first word empty and that space must be kept.
            std::string candidate = first ? word : line + " " + word;
            if (first || width(candidate) <= maxWidth) {
                line = candidate;
            } else {
                // The space at the break belongs to neither line.
                lines.push_back(line);
                line = word;
            }
            first = false;
            // A word that does not fit on a line of its own is cut.
            while (width(line) > maxWidth && line.size() > 1) {
                // Starts with one whole character, so every cut makes progress even if that
                // character alone is too wide. With 10 per character and a limit of 25, "abcde"
                // becomes "ab", "cd" and "e"; the next word may still join "e".
                size_t cut = nextBoundary(line, 0);
                for (size_t next = nextBoundary(line, cut); next <= line.size() && width(line.substr(0, next)) <= maxWidth;
                     next = nextBoundary(line, next)) {
                    cut = next;
                    if (next == line.size()) break;
                }
                // Reached when only one multi-byte character is left: its size in bytes is above
                // 1, yet it cannot be divided. Without this exit the loop would push it and go on
                // with an empty rest.
                if (cut >= line.size()) break;
                lines.push_back(line.substr(0, cut));
                line = line.substr(cut);
            }
        }
        lines.push_back(line);
    }
    // getline reports no empty line after a final newline, so it is added here: "a\n" gives "a"
    // and "".
    if (!text.empty() && text.back() == '\n') lines.push_back("");
    return lines;
}

// ---------------------------------------------------------- BMFont text
std::map<std::string, std::string> fields(const std::string& line, std::string& tag) {
    // Splits a line into its first word (the tag) and key=value pairs. "char id=65 x=3" gives the
    // tag "char" with id → 65 and x → 3. A repeated key keeps its last value.
    std::map<std::string, std::string> out;
    size_t i = 0;
    auto skip = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    skip();
    size_t s = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    tag = line.substr(s, i - s);
    while (i < line.size()) {
        skip();
        s = i;
        while (i < line.size() && line[i] != '=' && line[i] != ' ') ++i;
        std::string key = line.substr(s, i - s);
        if (i >= line.size() || line[i] != '=') continue;
        ++i;
        std::string value;
        // A quoted value may contain spaces, as file names do. If the closing quote is absent, the
        // value runs to the end of the line.
        if (i < line.size() && line[i] == '"') {
            size_t e = line.find('"', i + 1);
            if (e == std::string::npos) e = line.size();
            value = line.substr(i + 1, e - i - 1);
            i = e + 1;
        } else {
            s = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            value = line.substr(s, i - s);
        }
        out[key] = value;
    }
    return out;
}

// A field that is absent or does not start with a number gives def, so callers that pass -1 can
// tell a missing id from id 0. Text after the digits is ignored.
int num(const std::map<std::string, std::string>& f, const char* key, int def = 0) {
    auto it = f.find(key);
    if (it == f.end()) return def;
    char* end = nullptr;
    long v = std::strtol(it->second.c_str(), &end, 10);
    if (end == it->second.c_str()) return def;
    return static_cast<int>(std::clamp(v, -100000L, 100000L));
}

std::unordered_map<std::string, std::shared_ptr<BitmapFont>>& bitmapFontCache() {
    static std::unordered_map<std::string, std::shared_ptr<BitmapFont>> cache;
    return cache;
}

// The cache is keyed by the resolved path, so different names for one file share a font. A file
// that cannot be found or read is not cached and is looked for again next time; one that parses to
// nothing usable is cached as null.
std::shared_ptr<BitmapFont> loadBitmapFont(const std::string& file) {
    auto& cache = bitmapFontCache();
    const std::string path = Resources::fullPath(file);
    if (path.empty()) {
        logOnce("Label: no bitmap font named " + file);
        return nullptr;
    }
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    std::string text;
    if (!Resources::readFile(path, text)) {
        logOnce("Label: cannot read bitmap font " + path);
        return nullptr;
    }
    auto font = std::make_shared<BitmapFont>();
    font->path = path;
    // Page files are named relative to the font file. Without a slash, rfind gives npos, adding 1
    // wraps to 0, and the folder is empty.
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    std::istringstream in(text);
    std::string line, tag;
    while (std::getline(in, line)) {
        auto f = fields(line, tag);
        if (tag == "info") {
            // BMFont files may give the size as a negative number; only its magnitude is wanted,
            // as the basis for the width of a missing space.
            font->size = std::abs(num(f, "size"));
        } else if (tag == "common") {
            font->lineHeight = num(f, "lineHeight");
            font->base = num(f, "base");
        } else if (tag == "page") {
            int id = num(f, "id", -1);
            // The range check bounds the resize below. Pages may come in any order: id 2 first
            // makes three entries, the other two empty until their own lines are read.
            if (id < 0 || id > 255 || !f.count("file")) continue;
            if (font->pageFiles.size() <= static_cast<size_t>(id)) font->pageFiles.resize(static_cast<size_t>(id) + 1);
            font->pageFiles[static_cast<size_t>(id)] = folder + f["file"];
        } else if (tag == "char") {
            int id = num(f, "id", -1);
            if (id < 0) continue;
            BitmapFont::Char c{num(f, "x"), num(f, "y"), num(f, "width"), num(f, "height"), num(f, "xoffset"),
                               num(f, "yoffset"), num(f, "xadvance"), num(f, "page")};
            // Zero width or height is allowed, since a space often has an advance but no picture.
            if (c.w < 0 || c.h < 0 || c.x < 0 || c.y < 0) continue;
            font->chars[static_cast<uint32_t>(id)] = c;
        } else if (tag == "kerning") {
            int a = num(f, "first", -1), b = num(f, "second", -1);
            if (a >= 0 && b >= 0)
                font->kerning[static_cast<uint64_t>(a) << 32 | static_cast<uint32_t>(b)] = num(f, "amount");
        }
    }
    if (font->chars.empty() || font->lineHeight <= 0) {
        engine::log("Label: %s is not a bitmap font (no characters or line height)", path.c_str());
        cache[path] = nullptr;
        return nullptr;
    }
    cache[path] = font;
    return font;
}

} // namespace

// ------------------------------------------------------------------ label

void Label::forgetBitmapFonts() { bitmapFontCache().clear(); }

Label::Label() { setAnchorPoint({0.5f, 0.5f}); }
Label::~Label() = default;

LabelPtr Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize, Size dimensions,
                              TextHAlign hAlign, TextVAlign vAlign) {
    auto l = std::make_shared<Label>();
    l->text_ = text;
    l->fontFile_ = fontFile;
    // A NaN, infinite, zero or negative size falls back to 12 points.
    l->fontSize_ = std::isfinite(fontSize) && fontSize > 0 ? fontSize : 12;
    // A zero in either direction means no fixed box there: the width then does not wrap, and that
    // side of the content size comes from the text.
    l->dimensions_ = {std::max(0.0f, dimensions.width), std::max(0.0f, dimensions.height)};
    l->hAlign_ = hAlign;
    l->vAlign_ = vAlign;
    l->relayout();
    l->layoutNow();
    return l;
}

LabelPtr Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlign align, float maxWidth) {
    auto l = std::make_shared<Label>();
    l->text_ = text;
    l->fontFile_ = fntFile;
    l->hAlign_ = align;
    l->dimensions_ = {std::isfinite(maxWidth) && maxWidth > 0 ? maxWidth : 0, 0};
    l->bitmap_ = loadBitmapFont(fntFile);
    // Stays true even if the font failed to load, so the label remains a bitmap label with zero
    // size and does not turn to the TTF path.
    l->bitmapWanted_ = true;
    l->relayout();
    l->layoutNow();
    return l;
}

// The font may not have been opened for the current settings yet, so pending layout runs first;
// const_cast allows that from a const query.
bool Label::hasFont() const {
    const_cast<Label*>(this)->layoutNow();
    return bitmapWanted_ ? bitmap_ != nullptr : font_ != nullptr;
}

const std::vector<std::string>& Label::getLines() const {
    const_cast<Label*>(this)->layoutNow();
    return lines_;
}

void Label::setContentSize(Size s) {
    // Finishes pending layout first; otherwise it would run later and overwrite the size given
    // here. When layout itself calls this, the pending flag is already cleared and the call
    // returns at once.
    layoutNow();
    Node::setContentSize(s);
}

void Label::refreshContentSize() const { const_cast<Label*>(this)->layoutNow(); }

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::setTextColor(Color4B c) {
    if (c == textColor_) return;
    textColor_ = c;
    // Colour does not change any width, so the layout stays and only the TTF picture is painted
    // again. Bitmap labels read the colour at draw time.
    dirty_ = true;
}

void Label::enableShadow(Color4B color, Vec2 offset) {
    shadow_ = true;
    shadowColor_ = color;
    shadowOffset_ = offset;
    relayout();
}

void Label::disableShadow() {
    if (!shadow_) return;
    shadow_ = false;
    relayout();
}

void Label::enableOutline(Color4B color, int size) {
    // Size 0 is the same as no outline.
    outline_ = std::clamp(size, 0, 64);
    outlineColor_ = color;
    relayout();
}

void Label::disableOutline() {
    if (outline_ == 0) return;
    outline_ = 0;
    relayout();
}

void Label::setDimensions(Size d) {
    // Cleans the values before comparing: a NaN would never equal the stored size and would force
    // a new layout on each call.
    d = {std::isfinite(d.width) ? std::max(0.0f, d.width) : 0, std::isfinite(d.height) ? std::max(0.0f, d.height) : 0};
    if (d == dimensions_) return;
    dimensions_ = d;
    relayout();
}

// Also sets the height to 0, so a box height given earlier is dropped.
void Label::setMaxLineWidth(float w) { setDimensions({w, 0}); }

void Label::setHorizontalAlignment(TextHAlign a) {
    if (a == hAlign_) return;
    hAlign_ = a;
    relayout();
}

void Label::setVerticalAlignment(TextVAlign a) {
    if (a == vAlign_) return;
    vAlign_ = a;
    relayout();
}

void Label::setFontSize(float points) {
    // Values that cannot be a size are ignored and the current one stays, unlike createWithTTF,
    // which falls back to a default.
    if (!std::isfinite(points) || points <= 0 || points == fontSize_) return;
    fontSize_ = points;
    relayout();
}

// Any number of changes in a row cost one layout, because this only sets flags and drops the old
// picture.
void Label::relayout() {
    dirty_ = true;
    texture_.reset();
    layoutPending_ = true;
    markContentSizeStale();
}

void Label::layoutNow() {
    if (!layoutPending_) return;
    // Must be cleared before the layout runs: both layout functions call setContentSize(), which
    // calls back into layoutNow() and would recurse without end.
    layoutPending_ = false;
    contentSizeStale_ = false;
    // Remembered so that draw() can notice a later change of scale.
    scale_ = contentScale();
    if (bitmapWanted_) {
        layoutBitmap();
    } else {
        layoutTTF();
    }
}

bool Label::openFont() {
    // 12 points at scale 1.5 open an 18 pixel font; tiny sizes are raised to 1 pixel.
    const int px = std::max(1, static_cast<int>(std::lround(fontSize_ * scale_)));
    if (font_ && font_->pixelSize() == px && fontPathOpen_ == fontFile_) return true;
    font_.reset();
    // Holds the requested name, not the resolved path, because the reuse test above compares it
    // with fontFile_.
    fontPathOpen_ = fontFile_;
    const std::string path = fontPath(fontFile_);
    // The qualifier is needed, as the member openFont() hides the free function of that name.
    if (!path.empty()) font_ = engine::openFont(path, px);
    return font_ != nullptr;
}

void Label::layoutTTF() {
    lines_.clear();
    lineWidths_.clear();
    if (!openFont()) {
        textPixels_ = {};
        // Without a font the label still takes up its box, and the null font_ makes renderTTF()
        // stop before painting.
        setContentSize(dimensions_);
        return;
    }
    const float k = scale_;
    const float maxW = dimensions_.width > 0 ? dimensions_.width * k : 0;
    Font& f = *font_;
    lines_ = text_.empty() ? std::vector<std::string>{} :
                             wrap(text_, maxW, [&f](const std::string& s) { return static_cast<float>(f.measure(s)); });
    int w = 0;
    for (const auto& l : lines_) {
        lineWidths_.push_back(f.measure(l));
        w = std::max(w, lineWidths_.back());
    }
    const int n = static_cast<int>(lines_.size());
    // Line steps count only between lines. Three lines with step 20, ascent 15 and descent 4 are 2
    // × 20 + 19 = 59 pixels high.
    const int h = n == 0 ? 0 : (n - 1) * f.lineHeight() + f.ascent() + f.descent();
    textPixels_ = {static_cast<float>(w), static_cast<float>(h)};
    // Each side is chosen separately, so a fixed width can go with a height that follows the text.
    Size content(dimensions_.width > 0 ? dimensions_.width : static_cast<float>(w) / k,
                 dimensions_.height > 0 ? dimensions_.height : static_cast<float>(h) / k);
    setContentSize(content);
}

void Label::renderTTF() {
    // Set before any early return, so a label that yields no picture is not tried again on every
    // draw, only after a change or a new render generation.
    dirty_ = false;
    textureGeneration_ = renderGeneration();
    texture_.reset();
    if (!font_ || lines_.empty()) return;
    const float k = scale_;
    Font& f = *font_;
    const Size box = getContentSize();
    const int W = static_cast<int>(std::lround(box.width * k)), H = static_cast<int>(std::lround(box.height * k));
    const int tw = static_cast<int>(textPixels_.width), th = static_cast<int>(textPixels_.height);
    int yoff = 0;
    // Negative when the text is taller than the box: 60 pixels centred in 40 start at -10.
    if (vAlign_ == TextVAlign::Center) yoff = (H - th) / 2;
    if (vAlign_ == TextVAlign::Bottom) yoff = H - th;
    const int o = outline_ > 0 ? std::max(1, static_cast<int>(std::lround(outline_ * k))) : 0;
    const int sx = shadow_ ? static_cast<int>(std::lround(shadowOffset_.x * k)) : 0;
    const int sy = shadow_ ? static_cast<int>(std::lround(shadowOffset_.y * k)) : 0;
    // Room for what sticks out past the text. Shadow offsets have y up while the picture has y
    // down, so a positive sy needs space at the top. Outline 1 with offset (2, -2) at scale 1
    // gives left 1, right 3, top 1 and bottom 3.
    const int padL = o + std::max(0, -sx), padR = o + std::max(0, sx);
    const int padT = o + std::max(0, sy), padB = o + std::max(0, -sy);
    // The picture spans the box and any text that runs out of it.
    const int left = std::min(0, tw > W ? (hAlign_ == TextHAlign::Left ? 0 : hAlign_ == TextHAlign::Right ? W - tw : (W - tw) / 2) : 0);
    // Text 140 wide centred in a box of 100 has left -20 and right 120, so the picture covers all
    // 140 pixels.
    const int right = std::max(W, left + tw);
    const int top = std::min(0, yoff), bottom = std::max(H, yoff + th);
    const int imgW = right - left + padL + padR, imgH = bottom - top + padT + padB;
    // The product is taken in 64 bits because it could overflow an int. Above 64 Mi pixels no
    // texture is made and draw() shows nothing.
    if (imgW <= 0 || imgH <= 0 || static_cast<int64_t>(imgW) * imgH > 64LL * 1024 * 1024) return;
    Image img(imgW, imgH);
    const int bx = padL - left, by = padT - top; // box's top-left in the picture
    // Positions are relative to the box, not the picture, and go negative for a centred or
    // right-aligned line wider than the box; bx makes up for that.
    auto lineX = [&](size_t i) {
        const int lw = lineWidths_[i];
        if (hAlign_ == TextHAlign::Left) return 0;
        if (hAlign_ == TextHAlign::Right) return W - lw;
        return (W - lw) / 2;
    };
    const int skip = f.lineHeight();
    auto pass = [&](int dx, int dy, Color4B c, int grow) {
        for (size_t i = 0; i < lines_.size(); ++i)
            f.drawLine(img, bx + lineX(i) + dx, by + yoff + static_cast<int>(i) * skip + dy, lines_[i], c, grow);
    };
    // Painted from back to front: the shadow, grown by the outline if there is one, then the
    // outline, then the text over both.
    if (shadow_) {
        if (o > 0) pass(sx, -sy, shadowColor_, o);
        pass(sx, -sy, shadowColor_, 0);
    }
    if (o > 0) pass(0, 0, outlineColor_, o);
    pass(0, 0, textColor_, 0);
    texture_ = TextureCache::makeTexture(img, "label:" + text_.substr(0, 32));
    // Turns the top-left pixel position into the picture's bottom-left corner in the label's
    // points, y up. imgH - by - H is the part below the box: a shadow of (2, -2) at scale 1
    // without an outline gives the origin (0, -2).
    textureOrigin_ = {-static_cast<float>(bx) / k, -static_cast<float>(imgH - by - H) / k};
    textureSize_ = {static_cast<float>(imgW) / k, static_cast<float>(imgH) / k};
    ++renders_;
}

void Label::layoutBitmap() {
    lines_.clear();
    lineWidths_.clear();
    glyphs_.clear();
    if (!bitmap_) {
        setContentSize({});
        return;
    }
    const BitmapFont& bf = *bitmap_;
    const float k = scale_;
    // Must advance exactly as the placing loop below does, or alignment and wrapping would
    // disagree with the drawn glyphs. Characters the font lacks take no room, except a space,
    // which gets a third of the font size (10 for size 30).
    auto advanceOf = [&bf](const std::string& s) {
        int x = 0;
        uint32_t prev = 0;
        for (size_t i = 0; i < s.size();) {
            uint32_t cp = nextCodePoint(s, i);
            const auto* c = bf.find(cp);
            int adv = c ? c->advance : (cp == ' ' ? bf.size / 3 : 0);
            x += adv + bf.kern(prev, cp);
            prev = cp;
        }
        return static_cast<float>(x);
    };
    const float maxW = dimensions_.width > 0 ? dimensions_.width * k : 0;
    lines_ = text_.empty() ? std::vector<std::string>{} : wrap(text_, maxW, advanceOf);
    int blockW = 0;
    for (const auto& l : lines_) {
        lineWidths_.push_back(static_cast<int>(advanceOf(l)));
        blockW = std::max(blockW, lineWidths_.back());
    }
    // With a wrap width, lines are aligned within that width and not just within the longest line.
    if (maxW > 0) blockW = std::max(blockW, static_cast<int>(std::lround(maxW)));
    const int totalH = static_cast<int>(lines_.size()) * bf.lineHeight;
    for (size_t li = 0; li < lines_.size(); ++li) {
        const std::string& s = lines_[li];
        // In a block of 200, a line of 120 starts at 80 when right-aligned and at 40 when centred.
        int x = hAlign_ == TextHAlign::Left ? 0 : hAlign_ == TextHAlign::Right ? blockW - lineWidths_[li] : (blockW - lineWidths_[li]) / 2;
        const int lineTop = static_cast<int>(li) * bf.lineHeight;
        uint32_t prev = 0;
        for (size_t i = 0; i < s.size();) {
            uint32_t cp = nextCodePoint(s, i);
            x += bf.kern(prev, cp);
            prev = cp;
            const auto* c = bf.find(cp);
            if (!c) {
                if (cp == ' ') x += bf.size / 3;
                continue;
            }
            // Glyphs without a picture still move the pen below. The page check here is what lets
            // drawBitmap() index pages directly.
            if (c->w > 0 && c->h > 0 && c->page >= 0 && static_cast<size_t>(c->page) < bf.pageFiles.size()) {
                Glyph g;
                g.page = c->page;
                g.src = Rect(static_cast<float>(c->x), static_cast<float>(c->y), static_cast<float>(c->w), static_cast<float>(c->h));
                // Flips from y down to y up. With a total height of 40, a second line at 20, yoff
                // 3 and height 12, the bottom edge is at 5.
                const float bottomPx = static_cast<float>(totalH - (lineTop + c->yoff + c->h));
                g.dst = Rect(static_cast<float>(x + c->xoff) / k, bottomPx / k, static_cast<float>(c->w) / k,
                             static_cast<float>(c->h) / k);
                glyphs_.push_back(g);
            }
            x += c->advance;
        }
    }
    setContentSize({static_cast<float>(blockW) / k, static_cast<float>(totalH) / k});
}

void Label::drawBitmap(Renderer& r, const DrawState& st) {
    if (!bitmap_ || glyphs_.empty()) return;
    // Must come before the loop, which relies on one page entry per page file.
    bitmap_->loadPages();
    // The products are computed as int, so they do not wrap at 8 bits; 255 leaves the other factor
    // unchanged.
    const Color4B tint(static_cast<uint8_t>(textColor_.r * st.color.r / 255), static_cast<uint8_t>(textColor_.g * st.color.g / 255),
                       static_cast<uint8_t>(textColor_.b * st.color.b / 255),
                       static_cast<uint8_t>(textColor_.a * st.opacity / 255));
    if (tint.a == 0) return;
    for (const Glyph& g : glyphs_) {
        const TexturePtr& tex = bitmap_->pages[static_cast<size_t>(g.page)];
        // A page without a usable texture costs only its own glyphs; the rest of the text is still
        // drawn.
        if (!tex || !tex->native()) continue;
        const Vec2 c[4] = {st.world.apply({g.dst.minX(), g.dst.minY()}), st.world.apply({g.dst.maxX(), g.dst.minY()}),
                           st.world.apply({g.dst.maxX(), g.dst.maxY()}), st.world.apply({g.dst.minX(), g.dst.maxY()})};
        r.drawTexture(*tex, g.src, c, tint, false);
    }
}

void Label::draw(Renderer& r, const DrawState& st) {
    if (r.isNull() || st.opacity == 0) return;
    // The order matters: the scale check may mark the layout stale, layoutNow() then refreshes
    // lines and box, and renderTTF() paints from those.
    if (scale_ != contentScale()) relayout();
    layoutNow();
    if (bitmapWanted_) {
        drawBitmap(r, st);
        return;
    }
    if (dirty_ || textureGeneration_ != renderGeneration()) renderTTF();
    if (!texture_ || !texture_->native()) return;
    const Vec2 a = textureOrigin_, b = textureOrigin_ + Vec2(textureSize_.width, textureSize_.height);
    // Corners run bottom-left, bottom-right, top-right, top-left, the same order as in
    // drawBitmap().
    const Vec2 c[4] = {st.world.apply({a.x, a.y}), st.world.apply({b.x, a.y}), st.world.apply({b.x, b.y}),
                       st.world.apply({a.x, b.y})};
    const Rect src(0, 0, static_cast<float>(texture_->width()), static_cast<float>(texture_->height()));
    // The text colour is already painted into the picture, so only the colour and opacity from the
    // draw state are passed.
    r.drawTexture(*texture_, src, c, Color4B(st.color, st.opacity), false);
}

} // namespace engine

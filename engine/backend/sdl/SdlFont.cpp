// TrueType faces through SDL_ttf (FreeType underneath). SDL_ttf needs no
// window, so the headless backend measures text with the same code.

#include "engine/core/Log.h"
#include "engine/render/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <unordered_map>

namespace engine {

namespace {

bool ttfReady() {
    static int state = 0; // 0 not tried, 1 ready, -1 failed
    if (state == 0) {
        state = TTF_Init() == 0 ? 1 : -1;
        if (state < 0) engine::log("Font: SDL_ttf cannot start: %s", TTF_GetError());
    }
    return state > 0;
}

// "Over" compositing of a coverage surface (white glyphs, alpha = coverage)
// in `color` onto straight-alpha RGBA pixels.
void blendSurface(Image& dst, SDL_Surface* src, int x0, int y0, Color4B color) {
    SDL_Surface* s = src->format->format == SDL_PIXELFORMAT_ARGB8888
                         ? src
                         : SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!s) return;
    SDL_LockSurface(s);
    const int xa = std::max(0, -x0), ya = std::max(0, -y0);
    const int xb = std::min(s->w, dst.width - x0), yb = std::min(s->h, dst.height - y0);
    for (int y = ya; y < yb; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                            static_cast<size_t>(y) * s->pitch);
        for (int x = xa; x < xb; ++x) {
            const uint32_t cov = row[x] >> 24;
            if (cov == 0) continue;
            const float sa = static_cast<float>(cov * color.a) / (255.0f * 255.0f);
            uint8_t* d = dst.at(x0 + x, y0 + y);
            const float da = d[3] / 255.0f;
            const float oa = sa + da * (1 - sa);
            if (oa <= 0) continue;
            const float k = da * (1 - sa);
            d[0] = static_cast<uint8_t>((color.r * sa + d[0] * k) / oa + 0.5f);
            d[1] = static_cast<uint8_t>((color.g * sa + d[1] * k) / oa + 0.5f);
            d[2] = static_cast<uint8_t>((color.b * sa + d[2] * k) / oa + 0.5f);
            d[3] = static_cast<uint8_t>(oa * 255 + 0.5f);
        }
    }
    SDL_UnlockSurface(s);
    if (s != src) SDL_FreeSurface(s);
}

class SdlFont : public Font {
public:
    SdlFont(std::string path, int size, TTF_Font* f) : path_(std::move(path)), size_(size), font_(f) {}
    ~SdlFont() override {
        for (auto& [o, f] : outlined_) TTF_CloseFont(f);
        TTF_CloseFont(font_);
    }
    int pixelSize() const override { return size_; }
    int ascent() const override { return TTF_FontAscent(font_); }
    int descent() const override { return -TTF_FontDescent(font_); }
    int lineHeight() const override { return std::max(1, TTF_FontLineSkip(font_)); }
    // Wrapping measures the same beginnings of lines again and again (and a
    // label fitted to a box wraps many times), so widths are remembered.
    int measure(const std::string& text) const override {
        if (text.empty()) return 0;
        std::lock_guard<std::mutex> lock(widthsMutex_);
        if (auto it = widths_.find(text); it != widths_.end()) return it->second;
        int w = 0, h = 0;
        if (TTF_SizeUTF8(font_, text.c_str(), &w, &h) != 0) w = 0;
        if (widths_.size() >= kRememberedWidths) widths_.clear();
        widths_.emplace(text, w);
        return w;
    }
    void drawLine(Image& target, int x, int y, const std::string& text, Color4B color, int outline) override {
        if (text.empty() || target.empty()) return;
        TTF_Font* f = outline > 0 ? outlinedFace(outline) : font_;
        if (!f) return;
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!s) return;
        blendSurface(target, s, x - std::max(0, outline), y - std::max(0, outline), color);
        SDL_FreeSurface(s);
    }

private:
    // Outlines get a face of their own: switching one face's outline on and
    // off would throw away its glyph cache every time.
    TTF_Font* outlinedFace(int outline) {
        auto it = outlined_.find(outline);
        if (it != outlined_.end()) return it->second;
        TTF_Font* f = TTF_OpenFont(path_.c_str(), size_);
        if (f) TTF_SetFontOutline(f, outline);
        outlined_[outline] = f;
        return f;
    }

    std::string path_;
    int size_;
    TTF_Font* font_;
    std::map<int, TTF_Font*> outlined_;
    static constexpr size_t kRememberedWidths = 4096;
    mutable std::mutex widthsMutex_;
    mutable std::unordered_map<std::string, int> widths_;
};

} // namespace

std::shared_ptr<Font> Font::open(const std::string& path, int pixelSize) {
    if (path.empty() || pixelSize <= 0 || !ttfReady()) return nullptr;
    TTF_Font* f = TTF_OpenFont(path.c_str(), std::min(pixelSize, 2048));
    if (!f) return nullptr;
    return std::make_shared<SdlFont>(path, std::min(pixelSize, 2048), f);
}

} // namespace engine

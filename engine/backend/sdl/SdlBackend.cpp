// The SDL2 backend: a window (or SDL's offscreen/dummy video driver when
// drawing offscreen is asked for), SDL's 2D renderer, mouse as touch 0, Escape (and
// Android's back button) as the back key, minimise/restore as background and
// foreground, a resizable window whose new size goes to the director, and
// screenshots through SDL_RenderReadPixels + IMG_SavePNG.

#include "engine/backend/sdl/SdlBackend.h"

#include "engine/backend/Backend.h"
#include "engine/core/Log.h"
#include "engine/input/GameKey.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <future>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {

// Every SDL texture we made, with its renderer and the object that owns it,
// so a renderer that goes away first can free them and tell their owners.
struct LiveTexture {
    SDL_Renderer* renderer;
    Texture* owner;
};
std::unordered_map<SDL_Texture*, LiveTexture>& liveTextures() {
    static auto* m = new std::unordered_map<SDL_Texture*, LiveTexture>(); // outlives static textures
    return *m;
}
void forgetInBatches(SDL_Texture* t);
void releaseTexture(void* native) {
    auto* t = static_cast<SDL_Texture*>(native);
    if (liveTextures().erase(t)) {
        forgetInBatches(t);
        SDL_DestroyTexture(t);
    }
}
void releaseAllOf(SDL_Renderer* r) {
    auto& m = liveTextures();
    for (auto it = m.begin(); it != m.end();) {
        if (it->second.renderer == r) {
            it->second.owner->dropNative();
            SDL_DestroyTexture(it->first);
            it = m.erase(it);
        } else {
            ++it;
        }
    }
}
TexturePtr wrap(SDL_Renderer* r, SDL_Texture* t, const std::string& name) {
    int w = 0, h = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    auto tex = std::make_shared<Texture>(w, h, t, name);
    tex->release = &releaseTexture;
    liveTextures()[t] = {r, tex.get()};
    return tex;
}

SDL_Color toSdl(Color4B c) { return {c.r, c.g, c.b, c.a}; }

bool isSoftware(SDL_Renderer* r) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// Copies `h` rows of `bytes` each between two pitches.
void copyRows(void* to, int toPitch, const void* from, int fromPitch, int bytes, int h) {
    auto* d = static_cast<unsigned char*>(to);
    auto* f = static_cast<const unsigned char*>(from);
    for (int y = 0; y < h; ++y) std::memcpy(d + static_cast<size_t>(y) * toPitch, f + static_cast<size_t>(y) * fromPitch, static_cast<size_t>(bytes));
}

// A texture of SDL's software renderer that can be read back (streaming: its
// pixels are the renderer's own surface, locked without a copy), filled from
// `pixels` (`format`, `pitch`). Drawn, it is the same as a static texture.
SDL_Texture* softwareTexture(SDL_Renderer* r, Uint32 format, int w, int h, const void* pixels, int pitch) {
    SDL_Texture* t = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!t) return nullptr;
    void* to = nullptr;
    int toPitch = 0;
    if (SDL_LockTexture(t, nullptr, &to, &toPitch) != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    copyRows(to, toPitch, pixels, pitch, w * SDL_BYTESPERPIXEL(format), h);
    SDL_UnlockTexture(t);
    return t;
}

// The texture format SDL itself picks for a picture (as
// SDL_CreateTextureFromSurface does), so that a software texture made here
// holds the very pixels SDL's own would.
Uint32 textureFormatFor(SDL_Renderer* r, const SDL_Surface* s) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0 || info.num_texture_formats == 0) return SDL_PIXELFORMAT_UNKNOWN;
    const SDL_PixelFormat* fmt = s->format;
    const bool colorKey = SDL_HasColorKey(const_cast<SDL_Surface*>(s));
    bool needAlpha = fmt->Amask || colorKey;
    if (fmt->palette)
        for (int i = 0; i < fmt->palette->ncolors; ++i)
            if (fmt->palette->colors[i].a != SDL_ALPHA_OPAQUE) needAlpha = true;
    auto offers = [&](Uint32 f) {
        for (Uint32 i = 0; i < info.num_texture_formats; ++i)
            if (info.texture_formats[i] == f) return true;
        return false;
    };
    if (!fmt->Amask && colorKey) {
        if (fmt->format == SDL_PIXELFORMAT_RGB888 && offers(SDL_PIXELFORMAT_ARGB8888)) return SDL_PIXELFORMAT_ARGB8888;
        if (fmt->format == SDL_PIXELFORMAT_BGR888 && offers(SDL_PIXELFORMAT_ABGR8888)) return SDL_PIXELFORMAT_ABGR8888;
    } else if (offers(fmt->format)) {
        return fmt->format;
    }
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
        const Uint32 f = info.texture_formats[i];
        if (!SDL_ISPIXELFORMAT_FOURCC(f) && static_cast<bool>(SDL_ISPIXELFORMAT_ALPHA(f)) == needAlpha) return f;
    }
    return info.texture_formats[0];
}

// A software texture of a decoded picture; null when SDL cannot make one.
SDL_Texture* softwareTextureOf(SDL_Renderer* r, SDL_Surface* s) {
    const Uint32 format = textureFormatFor(r, s);
    if (format == SDL_PIXELFORMAT_UNKNOWN || SDL_BYTESPERPIXEL(format) != 4) return SDL_CreateTextureFromSurface(r, s);
    SDL_Surface* same = s->format->format == format ? s : SDL_ConvertSurfaceFormat(s, format, 0);
    if (!same) return nullptr;
    const bool locked = SDL_MUSTLOCK(same) && SDL_LockSurface(same) == 0;
    SDL_Texture* t = softwareTexture(r, format, same->w, same->h, same->pixels, same->pitch);
    if (locked) SDL_UnlockSurface(same);
    if (same != s) SDL_FreeSurface(same);
    return t;
}

class SdlRenderer;
std::vector<SdlRenderer*>& liveRenderers() {
    static auto* v = new std::vector<SdlRenderer*>();
    return *v;
}

// Draws through SDL's 2D renderer. Quads that show nothing are skipped
// before their picture is even decoded; with the GL renderer, quads in a row
// from one texture with one blend go to the device as one call.
class SdlRenderer : public Renderer {
public:
    explicit SdlRenderer(SDL_Renderer* r) : r_(r) {
        SDL_RendererInfo info;
        software_ = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        SDL_GetRendererOutputSize(r, &outW_, &outH_);
        liveRenderers().push_back(this);
    }
    ~SdlRenderer() override {
        dropScaledCopies(nullptr);
        if (cache_) SDL_DestroyTexture(cache_);
        auto& v = liveRenderers();
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    // A texture is about to be destroyed: what is queued with it goes first.
    void forget(SDL_Texture* t) {
        if (batchTexture_ == t) flush();
        dropScaledCopies(t);
    }
    // A frame was shown: scaled copies not drawn for a while are let go.
    void frameShown() {
        if (++frame_ % 60 == 0) dropScaledCopiesUnusedSince(frame_ - 120);
    }
    void clear(Color4B c) override {
        flush();
        SDL_SetRenderDrawColor(r_, c.r, c.g, c.b, c.a);
        clips_.clear();
        if (limited_) {
            // A clear ignores clips: inside the limit, the colour is painted.
            SDL_RenderSetClipRect(r_, &limit_);
            SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
            SDL_RenderFillRect(r_, &limit_);
            return;
        }
        SDL_RenderSetClipRect(r_, nullptr);
        SDL_RenderClear(r_);
    }
    void fillQuad(const Vec2 corners[4], const Color4B colors[4]) override {
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            Vec2 p = view_.apply(corners[i]);
            v[i].position = {p.x, p.y};
            v[i].color = toSdl(colors[i]);
            v[i].tex_coord = {0, 0};
        }
        ++stats_.quads;
        if (showsNothing(v)) {
            ++stats_.culled;
            return;
        }
        countPixels(v);
        flush();
        static const int idx[6] = {0, 1, 2, 0, 2, 3};
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(r_, nullptr, v, 4, idx, 6);
        ++stats_.calls;
    }
    void drawTexture(Texture& tex, const Rect& src, const Vec2 corners[4], Color4B tint, bool additive) override {
        if (tex.width() <= 0 || tex.height() <= 0) return;
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            Vec2 p = view_.apply(corners[i]);
            v[i].position = {p.x, p.y};
            v[i].color = toSdl(tint);
        }
        ++stats_.quads;
        if (showsNothing(v)) {
            ++stats_.culled;
            return;
        }
        auto* t = static_cast<SDL_Texture*>(tex.native()); // decodes the picture on its first showing
        if (!t) return;
        countPixels(v);
        const float w = static_cast<float>(tex.width()), h = static_cast<float>(tex.height());
        // src is in pixels from the top-left; corners go bl, br, tr, tl.
        const float u0 = src.minX() / w, u1 = src.maxX() / w;
        const float v0 = src.minY() / h, v1 = src.maxY() / h;
        const SDL_FPoint uv[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
        for (int i = 0; i < 4; ++i) v[i].tex_coord = uv[i];
        // A picture with nothing transparent, drawn fully opaque, covers what
        // is below exactly as blending would, only faster.
        const SDL_BlendMode blend = additive                               ? SDL_BLENDMODE_ADD
                                    : tex.isOpaque() && tint.a == 255 ? SDL_BLENDMODE_NONE
                                                                       : SDL_BLENDMODE_BLEND;
        if (software_) {
            SDL_SetTextureBlendMode(t, blend);
            ++stats_.calls;
            if (copyAxisAligned(t, src, v, tint)) return;
            static const int idx[6] = {0, 1, 2, 0, 2, 3};
            SDL_RenderGeometry(r_, t, v, 4, idx, 6);
            return;
        }
        if (batchTexture_ != t || batchBlend_ != blend) {
            flush();
            batchTexture_ = t;
            batchBlend_ = blend;
        }
        const int base = static_cast<int>(batchVertices_.size());
        batchVertices_.insert(batchVertices_.end(), v, v + 4);
        for (int i : {0, 1, 2, 0, 2, 3}) batchIndices_.push_back(base + i);
    }
    void pushClip(const Rect& world) override {
        flush();
        Vec2 a = view_.apply(world.origin);
        Vec2 b = view_.apply({world.maxX(), world.maxY()});
        SDL_Rect rc{static_cast<int>(std::floor(std::min(a.x, b.x))), static_cast<int>(std::floor(std::min(a.y, b.y))),
                    static_cast<int>(std::ceil(std::fabs(b.x - a.x))), static_cast<int>(std::ceil(std::fabs(b.y - a.y)))};
        if (const SDL_Rect* outer = openClip()) {
            SDL_Rect out;
            if (!SDL_IntersectRect(&rc, outer, &out)) out = {0, 0, 0, 0};
            rc = out;
        }
        clips_.push_back(rc);
        SDL_RenderSetClipRect(r_, &clips_.back());
    }
    void popClip() override {
        flush();
        if (!clips_.empty()) clips_.pop_back();
        SDL_RenderSetClipRect(r_, openClip());
    }
    bool keepsShownFrame() const override { return keepsShown_; }
    void limitTo(const PixelBox& box) override {
        flush();
        const SDL_Rect want{box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0};
        const SDL_Rect all{0, 0, outW_, outH_};
        if (!SDL_IntersectRect(&want, &all, &limit_)) limit_ = {0, 0, 0, 0};
        limited_ = true;
        clips_.clear();
        SDL_RenderSetClipRect(r_, &limit_);
    }
    // The frame's new size in pixels, after the window changed size.
    void setOutputSize(int w, int h) {
        outW_ = w;
        outH_ = h;
        dropScaledCopies(nullptr); // pictures are drawn at other sizes now
    }
    // Set by the backend: whether its target keeps the frame shown last.
    void setKeepsShownFrame(bool keeps) { keepsShown_ = keeps; }
    // The part of the frame to present: the limit, if this frame had one
    // (true), which ends with it.
    bool takeLimit(SDL_Rect& shown) {
        if (!limited_) return false;
        shown = limit_;
        limited_ = false;
        return true;
    }
    // The software renderer draws the still part into a texture target:
    // there its pixels are exactly those drawn onto the frame. Through GL
    // (Mesa) a texture target is drawn upside down and filtering rounds a
    // few pixels one step apart, so GL draws the still part onto the frame
    // and copies the frame's pixels into the kept texture.
    bool beginCache() override {
        flush();
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(r_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
        if (cache_ && (w != cacheW_ || h != cacheH_)) {
            SDL_DestroyTexture(cache_);
            cache_ = nullptr;
        }
        if (!cache_) {
            // The frame's own format, so that drawing into it blends exactly
            // as drawing onto the frame does.
            Uint32 format = SDL_PIXELFORMAT_ARGB8888;
            if (software_) {
                if (SDL_Window* w0 = SDL_RenderGetWindow(r_)) {
                    const Uint32 f = SDL_GetWindowPixelFormat(w0);
                    if (f != SDL_PIXELFORMAT_UNKNOWN) format = f;
                }
            }
            cache_ = SDL_CreateTexture(r_, format, software_ ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STREAMING, w, h);
            if (!cache_) {
                SDL_ClearError();
                return false;
            }
            SDL_SetTextureBlendMode(cache_, SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(cache_, SDL_ScaleModeNearest);
            cacheW_ = w;
            cacheH_ = h;
        }
        if (software_ && SDL_SetRenderTarget(r_, cache_) != 0) {
            SDL_ClearError();
            return false;
        }
        clips_.clear();
        SDL_RenderSetClipRect(r_, nullptr);
        return true;
    }
    void endCache() override {
        flush();
        if (software_) {
            SDL_SetRenderTarget(r_, nullptr);
        } else {
            void* pixels = nullptr;
            int pitch = 0;
            SDL_RenderSetClipRect(r_, nullptr);
            if (SDL_LockTexture(cache_, nullptr, &pixels, &pitch) == 0) {
                if (SDL_RenderReadPixels(r_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) != 0) SDL_ClearError();
                SDL_UnlockTexture(cache_);
            }
        }
        clips_.clear();
        SDL_RenderSetClipRect(r_, nullptr);
    }
    bool drawCache() override {
        flush();
        if (!cache_) return false;
        SDL_RenderSetClipRect(r_, nullptr);
        const bool ok = SDL_RenderCopy(r_, cache_, nullptr, nullptr) == 0;
        SDL_RenderSetClipRect(r_, clips_.empty() ? nullptr : &clips_.back());
        ++stats_.calls;
        stats_.pixels += static_cast<double>(cacheW_) * cacheH_;
        return ok;
    }
    void flush() override {
        if (!batchTexture_) return;
        if (!batchIndices_.empty()) {
            SDL_SetTextureBlendMode(batchTexture_, batchBlend_);
            SDL_RenderGeometry(r_, batchTexture_, batchVertices_.data(), static_cast<int>(batchVertices_.size()),
                               batchIndices_.data(), static_cast<int>(batchIndices_.size()));
            ++stats_.calls;
        }
        batchTexture_ = nullptr;
        batchVertices_.clear();
        batchIndices_.clear();
    }

private:
    // SDL's software renderer turns axis-aligned geometry into a plain
    // rectangle copy and loses texture coordinates that are turned by a
    // quarter or mirrored. Such quads go through RenderCopyEx instead, which
    // turns and mirrors correctly. False when the quad is not axis-aligned.
    bool copyAxisAligned(SDL_Texture* t, const Rect& src, const SDL_Vertex v[4], Color4B tint) {
        auto flat = [](SDL_FPoint a, SDL_FPoint b) {
            return std::fabs(a.x - b.x) < 0.01f || std::fabs(a.y - b.y) < 0.01f;
        };
        const SDL_FPoint p0 = v[0].position, p1 = v[1].position, p2 = v[2].position, p3 = v[3].position;
        if (!flat(p0, p1) || !flat(p1, p2) || !flat(p2, p3) || !flat(p3, p0)) return false;
        // U: along the picture's width; D: down the picture (top-left to bottom-left).
        const float ux = p1.x - p0.x, uy = p1.y - p0.y, dx = p0.x - p3.x, dy = p0.y - p3.y;
        const float w = std::hypot(ux, uy), h = std::hypot(dx, dy);
        if (w < 0.01f || h < 0.01f) return true; // nothing to see
        const double angle = std::atan2(uy, ux) * 180.0 / 3.14159265358979;
        const bool mirrored = ux * dy - uy * dx < 0;
        const SDL_FRect dst{(p0.x + p2.x) / 2 - w / 2, (p0.y + p2.y) / 2 - h / 2, w, h};
        const SDL_Rect s{static_cast<int>(std::lround(src.minX())), static_cast<int>(std::lround(src.minY())),
                         static_cast<int>(std::lround(src.size.width)), static_cast<int>(std::lround(src.size.height))};
        SDL_SetTextureColorMod(t, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(t, tint.a);
        if (angle == 0 && !mirrored) {
            // Upright: a plain copy, which blits straight onto the frame
            // (the turning copy goes through a scratch picture each time).
            // A picture drawn at another size than its own is drawn from
            // a copy already at that size, 1:1.
            SDL_Texture* from = t;
            bool transient = false;
            // Tinted pictures keep SDL's own stretch, unless a clip cuts
            // them: its blit of a tinted scratch picture can round a step
            // apart from a tinted 1:1 copy.
            const bool tinted = (tint.r & tint.g & tint.b) != 255;
            if (static_cast<int>(dst.w) != s.w || static_cast<int>(dst.h) != s.h) {
                if (SDL_Texture* copy = scaledCopy(t, s, dst, transient, tinted)) {
                    from = copy;
                    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
                    SDL_GetTextureBlendMode(t, &blend);
                    SDL_SetTextureBlendMode(copy, blend);
                    SDL_SetTextureColorMod(copy, tint.r, tint.g, tint.b);
                    SDL_SetTextureAlphaMod(copy, tint.a);
                }
            }
            SDL_RenderCopyF(r_, from, from == t ? &s : nullptr, &dst);
            if (transient) {
                SDL_RenderFlush(r_);
                SDL_DestroyTexture(from);
            }
        } else {
            const SDL_RendererFlip flip = mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
            // A picture turned by quarter turns (an atlas frame stored
            // turned) is drawn from a copy already turned and at its size.
            SDL_Rect at{};
            if (SDL_Texture* copy = turnedCopy(t, s, dst, angle, flip, at)) {
                SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
                SDL_GetTextureBlendMode(t, &blend);
                SDL_SetTextureBlendMode(copy, blend);
                SDL_SetTextureColorMod(copy, tint.r, tint.g, tint.b);
                SDL_SetTextureAlphaMod(copy, tint.a);
                SDL_RenderCopy(r_, copy, nullptr, &at);
            } else {
                SDL_RenderCopyExF(r_, t, &s, &dst, angle, nullptr, flip);
            }
        }
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
        return true;
    }

    // Pictures at the frame's scale (software renderer). A picture drawn
    // scaled is stretched once, to the size it is drawn at, by the very
    // stretch SDL would run on each draw, and is then drawn 1:1 from that
    // copy: the same pixels, without the stretch on every frame. A size drawn
    // only once (a picture that grows or fades in) is not worth a copy and
    // is stretched as before, unless a clip cuts it: SDL's stretch under a
    // clip picks other source pixels than the whole picture shows, so such a
    // draw goes through a copy made for it alone, and a part of the frame
    // redrawn under a clip matches the whole frame.
    struct ScaledCopy {
        SDL_Rect src;
        int w, h;
        SDL_Texture* texture; // null until the size is asked for again
        long long lastFrame;
    };
    SDL_Texture* scaledCopy(SDL_Texture* t, const SDL_Rect& src, const SDL_FRect& dst, bool& transient, bool onlyIfCut) {
        transient = false;
        if (!software_ || !streamable(t)) return nullptr;
        const int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
        if (w <= 0 || h <= 0 || src.w <= 0 || src.h <= 0) return nullptr;
        if (onlyIfCut) {
            if (!cutByClip(dst)) return nullptr;
            SDL_Texture* once = stretch(t, src, w, h);
            transient = once != nullptr;
            return once;
        }
        auto& copies = scaled_[t];
        for (ScaledCopy& c : copies) {
            if (c.w != w || c.h != h || !SDL_RectEquals(&c.src, &src)) continue;
            c.lastFrame = frame_;
            if (!c.texture) c.texture = stretch(t, src, w, h);
            if (c.texture || !cutByClip(dst)) return c.texture;
            transient = true;
            return stretch(t, src, w, h);
        }
        copies.push_back({src, w, h, nullptr, frame_});
        if (!cutByClip(dst)) return nullptr;
        SDL_Texture* once = stretch(t, src, w, h);
        transient = once != nullptr;
        return once;
    }
    // Turned copies (software renderer): SDL's turning copy, for a turn by
    // whole quarters, scales the picture to its drawn size, turns it and
    // blits it. The copy kept here is SDL's own turn of the scaled picture,
    // made by SDL's software renderer on a surface of its own with the
    // blend that writes the turned pixels as they are, and where it lands
    // relative to the drawn rectangle (found by turning an opaque picture of
    // the same size alike); drawn 1:1 there with the draw's blend and tint,
    // it gives the very pixels of the turning copy. Other angles keep SDL's
    // turning copy.
    struct TurnedCopy {
        SDL_Rect src;
        float w, h; // the drawn size (the turn's centre is its middle)
        double angle;
        SDL_RendererFlip flip;
        SDL_Texture* texture; // null until asked for again
        SDL_Rect at;          // relative to the drawn rectangle's corner
        long long lastFrame;
    };
    SDL_Texture* turnedCopy(SDL_Texture* t, const SDL_Rect& src, const SDL_FRect& dst, double angle,
                            SDL_RendererFlip flip, SDL_Rect& at) {
        if (!software_ || !streamable(t)) return nullptr;
        const int quarters = static_cast<int>(angle / 90);
        if (quarters != angle / 90) return nullptr; // SDL's own test for a turn by quarters
        const int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
        if (w <= 0 || h <= 0 || src.w <= 0 || src.h <= 0 || w > 4096 || h > 4096) return nullptr;
        auto& copies = turned_[t];
        for (TurnedCopy& c : copies) {
            if (c.w != dst.w || c.h != dst.h || c.angle != angle || c.flip != flip || !SDL_RectEquals(&c.src, &src)) continue;
            c.lastFrame = frame_;
            if (!c.texture) c.texture = turn(t, src, dst.w, dst.h, angle, flip, c.at);
            if (!c.texture) return nullptr;
            at = {static_cast<int>(dst.x) + c.at.x, static_cast<int>(dst.y) + c.at.y, c.at.w, c.at.h};
            return c.texture;
        }
        copies.push_back({src, dst.w, dst.h, angle, flip, nullptr, {}, frame_});
        return nullptr;
    }
    // SDL's turning copy of `src` of `t` drawn at size dw x dh, as pixels.
    SDL_Texture* turn(SDL_Texture* t, const SDL_Rect& src, float dw, float dh, double angle, SDL_RendererFlip flip,
                      SDL_Rect& at) {
        const int w = static_cast<int>(dw), h = static_cast<int>(dh);
        // The picture at its drawn size, as SDL's turning copy scales it
        // (to ARGB8888, blended as it is).
        // At its own size it is only cut out of its texture.
        const bool sameSize = w == src.w && h == src.h;
        SDL_Texture* scaled = sameSize ? t : stretch(t, src, w, h);
        if (!scaled) return nullptr;
        void* pixels = nullptr;
        int pitch = 0, tw = 0, th = 0;
        Uint32 format = 0;
        SDL_QueryTexture(scaled, &format, nullptr, &tw, &th);
        SDL_Surface* argb = nullptr;
        if (sameSize) SDL_RenderFlush(r_); // nothing queued still reads the texture while it is locked
        if (SDL_LockTexture(scaled, nullptr, &pixels, &pitch) == 0) {
            if (SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(pixels, tw, th, 32, pitch, format)) {
                argb = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
                SDL_Rect cut = sameSize ? src : SDL_Rect{0, 0, w, h};
                SDL_SetSurfaceBlendMode(view, SDL_BLENDMODE_NONE);
                if (argb && SDL_BlitSurface(view, &cut, argb, nullptr) != 0) {
                    SDL_FreeSurface(argb);
                    argb = nullptr;
                }
                SDL_FreeSurface(view);
            }
            SDL_UnlockTexture(scaled);
        }
        if (!sameSize) SDL_DestroyTexture(scaled);
        if (!argb) {
            SDL_ClearError();
            return nullptr;
        }
        const int margin = std::max(w, h) + 2, side = 2 * margin + std::max(w, h) + 2;
        SDL_Surface* board = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* own = board ? SDL_CreateSoftwareRenderer(board) : nullptr;
        SDL_Texture* made = nullptr;
        SDL_Rect box{};
        if (own) {
            const SDL_FRect place{static_cast<float>(margin), static_cast<float>(margin), dw, dh};
            // Where the turned picture lands: an opaque picture turned alike.
            SDL_Surface* solid = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
            if (solid) SDL_FillRect(solid, nullptr, 0xffffffffu);
            auto turnOnto = [&](SDL_Surface* picture) {
                SDL_FillRect(board, nullptr, 0);
                SDL_Texture* tex = SDL_CreateTextureFromSurface(own, picture);
                if (!tex) return false;
                SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
                SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
                const bool ok = SDL_RenderCopyExF(own, tex, nullptr, &place, angle, nullptr, flip) == 0 &&
                                SDL_RenderFlush(own) == 0;
                SDL_DestroyTexture(tex);
                return ok;
            };
            if (solid && turnOnto(solid) && opaqueBox(board, box) && turnOnto(argb)) {
                const auto* row0 = static_cast<const unsigned char*>(board->pixels) + box.y * board->pitch + box.x * 4;
                made = softwareTexture(r_, SDL_PIXELFORMAT_ARGB8888, box.w, box.h, row0, board->pitch);
            }
            if (solid) SDL_FreeSurface(solid);
            SDL_DestroyRenderer(own);
        }
        if (board) SDL_FreeSurface(board);
        SDL_FreeSurface(argb);
        if (!made) {
            SDL_ClearError();
            return nullptr;
        }
        at = {box.x - margin, box.y - margin, box.w, box.h};
        return made;
    }
    // The bounds of the pixels of `s` (ARGB8888) that are not clear.
    static bool opaqueBox(const SDL_Surface* s, SDL_Rect& box) {
        int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
        for (int y = 0; y < s->h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const unsigned char*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x) {
                if ((row[x] >> 24) == 0) continue;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
        if (x1 < 0) return false;
        box = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
        return true;
    }

    // Whether the open clip leaves out part of a copy to `dst`.
    bool cutByClip(const SDL_FRect& dst) const {
        const SDL_Rect* clip = openClip();
        if (!clip) return false;
        const int x = static_cast<int>(dst.x), y = static_cast<int>(dst.y);
        const int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
        return x < clip->x || y < clip->y || x + w > clip->x + clip->w || y + h > clip->y + clip->h;
    }
    static bool streamable(SDL_Texture* t) {
        Uint32 format = 0;
        int access = 0;
        return SDL_QueryTexture(t, &format, &access, nullptr, nullptr) == 0 && access == SDL_TEXTUREACCESS_STREAMING &&
               SDL_BYTESPERPIXEL(format) == 4 && format != SDL_PIXELFORMAT_ARGB2101010;
    }
    // `src` of `t` stretched (bilinear, as SDL's renderer stretches) to w x h.
    SDL_Texture* stretch(SDL_Texture* t, const SDL_Rect& src, int w, int h) {
        Uint32 format = 0;
        int tw = 0, th = 0;
        SDL_QueryTexture(t, &format, nullptr, &tw, &th);
        void* pixels = nullptr;
        int pitch = 0;
        SDL_RenderFlush(r_); // nothing queued still reads the texture while it is locked
        if (SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) {
            SDL_ClearError();
            return nullptr;
        }
        SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(pixels, tw, th, 32, pitch, format);
        SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
        SDL_Texture* made = nullptr;
        if (from && to && SDL_SoftStretchLinear(from, &src, to, nullptr) == 0)
            made = softwareTexture(r_, format, w, h, to->pixels, to->pitch);
        if (!made) SDL_ClearError();
        if (to) SDL_FreeSurface(to);
        if (from) SDL_FreeSurface(from);
        SDL_UnlockTexture(t);
        return made;
    }
    // Every copy of `t` (null: of every picture).
    void dropScaledCopies(SDL_Texture* t) {
        if (scaled_.empty() && turned_.empty()) return;
        SDL_RenderFlush(r_);
        for (auto it = turned_.begin(); it != turned_.end();) {
            if (t && it->first != t) {
                ++it;
                continue;
            }
            for (TurnedCopy& c : it->second)
                if (c.texture) SDL_DestroyTexture(c.texture);
            it = turned_.erase(it);
        }
        for (auto it = scaled_.begin(); it != scaled_.end();) {
            if (t && it->first != t) {
                ++it;
                continue;
            }
            for (ScaledCopy& c : it->second)
                if (c.texture) SDL_DestroyTexture(c.texture);
            it = scaled_.erase(it);
        }
    }
    void dropScaledCopiesUnusedSince(long long frame) {
        bool flushed = false;
        // The turned and the scaled copies are kept alike: per source
        // picture, a list of copies with the frame each was last drawn in.
        auto dropFrom = [&](auto& kept) {
            for (auto it = kept.begin(); it != kept.end();) {
                auto& copies = it->second;
                for (size_t i = 0; i < copies.size();) {
                    if (copies[i].lastFrame >= frame) {
                        ++i;
                        continue;
                    }
                    if (copies[i].texture) {
                        if (!flushed) SDL_RenderFlush(r_);
                        flushed = true;
                        SDL_DestroyTexture(copies[i].texture);
                    }
                    copies[i] = copies.back();
                    copies.pop_back();
                }
                it = copies.empty() ? kept.erase(it) : std::next(it);
            }
        };
        dropFrom(turned_);
        dropFrom(scaled_);
    }

    // The quad's bounds in pixels.
    static SDL_FRect boundsOf(const SDL_Vertex v[4]) {
        float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
        for (int i = 1; i < 4; ++i) {
            x0 = std::min(x0, v[i].position.x);
            x1 = std::max(x1, v[i].position.x);
            y0 = std::min(y0, v[i].position.y);
            y1 = std::max(y1, v[i].position.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // True when no pixel of the quad falls inside the frame (or the clip).
    bool showsNothing(const SDL_Vertex v[4]) const {
        const SDL_FRect b = boundsOf(v);
        const float x0 = b.x, x1 = b.x + b.w, y0 = b.y, y1 = b.y + b.h;
        const SDL_Rect* open = openClip();
        const SDL_Rect area = open ? *open : SDL_Rect{0, 0, outW_, outH_};
        return area.w <= 0 || area.h <= 0 || x1 <= static_cast<float>(area.x) ||
               x0 >= static_cast<float>(area.x + area.w) || y1 <= static_cast<float>(area.y) ||
               y0 >= static_cast<float>(area.y + area.h);
    }
    // The innermost clip, or the frame's limit; null when nothing clips.
    const SDL_Rect* openClip() const {
        if (!clips_.empty()) return &clips_.back();
        return limited_ ? &limit_ : nullptr;
    }
    void countPixels(const SDL_Vertex v[4]) {
        double twice = 0; // the quad's area by the shoelace formula
        for (int i = 0; i < 4; ++i) {
            const SDL_FPoint a = v[i].position, b = v[(i + 1) % 4].position;
            twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
        }
        double pixels = std::fabs(twice) / 2;
        if (limited_) {
            // At most what the frame's limit leaves of the quad's bounds.
            const SDL_FRect q = boundsOf(v);
            const double w = std::min<double>(q.x + q.w, limit_.x + limit_.w) - std::max<double>(q.x, limit_.x);
            const double h = std::min<double>(q.y + q.h, limit_.y + limit_.h) - std::max<double>(q.y, limit_.y);
            pixels = std::min(pixels, std::max(0.0, w) * std::max(0.0, h));
        }
        stats_.pixels += pixels;
    }

    SDL_Renderer* r_;
    SDL_Texture* cache_ = nullptr; // the kept part of the frame (beginCache)
    int cacheW_ = 0, cacheH_ = 0;
    bool software_ = false;
    int outW_ = 0, outH_ = 0;
    std::vector<SDL_Rect> clips_;
    bool keepsShown_ = false;
    bool limited_ = false; // this frame draws inside limit_ only
    SDL_Rect limit_{};
    SDL_Texture* batchTexture_ = nullptr;
    SDL_BlendMode batchBlend_ = SDL_BLENDMODE_BLEND;
    long long frame_ = 0; // frames shown
    std::unordered_map<SDL_Texture*, std::vector<ScaledCopy>> scaled_;
    std::unordered_map<SDL_Texture*, std::vector<TurnedCopy>> turned_;
    std::vector<SDL_Vertex> batchVertices_;
    std::vector<int> batchIndices_;
};

void forgetInBatches(SDL_Texture* t) {
    for (SdlRenderer* r : liveRenderers()) r->forget(t);
}

bool keptGL = false; // SDL_GL_LoadLibrary done once for the process
// The event type of a wake-up (Backend::wake), registered once for the process.
Uint32 wakeEventType = 0;

class SdlBackend : public Backend {
public:
    bool init(const BackendConfig& c, std::string& error) {
        config_ = c;
        if (config_.offscreen && !sdlHasDisplay()) {
            // Drawing offscreen was asked for and there is no screen at all:
            // SDL's offscreen driver draws without one.
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
        }
        if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_WasInit(SDL_INIT_EVENTS)) {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
                error = SDL_GetError();
                return false;
            }
        }
        if (wakeEventType == 0) {
            const Uint32 type = SDL_RegisterEvents(1);
            wakeEventType = type != static_cast<Uint32>(-1) ? type : static_cast<Uint32>(SDL_USEREVENT);
        }
        wakeType_ = wakeEventType;
        // Draw calls are queued and sent together, whichever renderer is
        // asked for (SDL turns this off when a renderer is named).
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
        if (config_.offscreen) flags |= SDL_WINDOW_HIDDEN;
        int wx = SDL_WINDOWPOS_CENTERED, wy = SDL_WINDOWPOS_CENTERED;
        if (!config_.offscreen) lastPlace(c, wx, wy, flags);
        window_ = SDL_CreateWindow(c.title.c_str(), wx, wy, c.width, c.height, flags);
        if (!window_) {
            error = SDL_GetError();
            return false;
        }
        // SDL's software renderer would show its frames through a GL
        // texture of its own (the whole GL driver loaded just to copy a
        // picture); the window's plain framebuffer shows them as well.
        const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
        if (named && SDL_strcasecmp(named, "software") == 0)
            SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer_) {
            SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!renderer_) {
            error = SDL_GetError();
            return false;
        }
        SDL_RendererInfo made;
        if (!keptGL && SDL_GetRendererInfo(renderer_, &made) == 0 && (made.flags & SDL_RENDERER_SOFTWARE) == 0) {
            // Keep the GL library loaded for the process: SDL would unload
            // it with each last window, and Mesa's drivers leak a little
            // every time they are unloaded. Done once the window shows (it is
            // already loaded by then), and never for software rendering.
            if (SDL_GL_LoadLibrary(nullptr) == 0) {
                keptGL = true;
            } else {
                SDL_ClearError();
            }
        }
        int w = c.width, h = c.height;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        size_ = {static_cast<float>(w), static_cast<float>(h)};
        drawer_ = std::make_unique<SdlRenderer>(renderer_);
        if (!config_.offscreen) openGamepads();
        if (c.waitForDrawing && SDL_GetRendererInfo(renderer_, &made) == 0 && SDL_strncmp(made.name, "opengl", 6) == 0)
            glFinish_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
        keepShownFrames();
        bumpRenderGeneration();
        SDL_RendererInfo info;
        SDL_GetRendererInfo(renderer_, &info);
        engine::log("SDL: video driver %s, renderer %s, %dx%d%s", SDL_GetCurrentVideoDriver(), info.name, w, h,
                    drawer_->keepsShownFrame() ? ", redrawing only what changes" : "");
        return true;
    }
    ~SdlBackend() override {
        for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
        if (last_) SDL_FreeSurface(last_);
        drawer_.reset();
        if (renderer_) {
            releaseAllOf(renderer_);
            bumpRenderGeneration();
            SDL_DestroyRenderer(renderer_);
        }
        if (window_) SDL_DestroyWindow(window_);
        // SDL video stays up for the rest of the process (see init), and the
        // next backend starts faster.
    }
    bool isHeadless() const override { return false; }
    Renderer& renderer() override { return *drawer_; }
    Size frameSize() const override { return size_; }
    SDL_Renderer* sdl() const { return renderer_; }
    bool makesTextures() const override { return renderer_ != nullptr; }
    TexturePtr loadTexture(const std::string& path, const std::string& name) override {
        return sdlLoadTexture(this, path, name);
    }
    TexturePtr createTexture(const Image& pixels, const std::string& name) override {
        return sdlCreateTexture(this, pixels, name);
    }

    void pollEvents(InputSink& sink) override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT:
                sink.onQuitRequested();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    mouseDown_ = true;
                    sink.onTouchBegan(0, toPixels(e.button.x, e.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                if (mouseDown_) sink.onTouchMoved(0, toPixels(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                    mouseDown_ = false;
                    sink.onTouchEnded(0, toPixels(e.button.x, e.button.y));
                }
                break;
            case SDL_MOUSEWHEEL: {
                int mx = 0, my = 0;
                SDL_GetMouseState(&mx, &my);
                sink.onMouseWheel(toPixels(mx, my), static_cast<float>(e.wheel.y));
                break;
            }
            case SDL_KEYDOWN:
                keyDown(e.key, sink);
                break;
            case SDL_CONTROLLERDEVICEADDED:
            case SDL_CONTROLLERDEVICEREMOVED:
            case SDL_CONTROLLERBUTTONDOWN:
                gamepadEvent(e, sink);
                break;
            case SDL_WINDOWEVENT:
                awayEvent(e.window.event, sink);
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) resized(sink);
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN)
                    sink.onFrameExposed();
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                sink.onEnterBackground();
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                sink.onEnterForeground();
                break;
            default:
                break;
            }
        }
    }

    void present() override {
        drawer_->flush();
        drawer_->frameShown();
        if (config_.waitForDrawing) {
            SDL_RenderFlush(renderer_);
            if (glFinish_) glFinish_();
        }
        if (config_.keepLastFrame || keepNext_) capture();
        keepNext_ = false;
        SDL_Rect part{0, 0, static_cast<int>(size_.width), static_cast<int>(size_.height)};
        drawer_->takeLimit(part);
        if (copySubBuffer_ && !swapBeforeCopy() && !outputResizedUnseen()) {
            // GL's y runs up from the bottom of the window.
            SDL_RenderFlush(renderer_);
            if (part.w > 0 && part.h > 0)
                copySubBuffer_(x11Display_, x11Window_, part.x, static_cast<int>(size_.height) - part.y - part.h, part.w,
                           part.h);
            return;
        }
        if (showsWindowSurface_ && presentPart(part)) return;
        SDL_RenderPresent(renderer_);
    }

    bool saveScreenshot(const std::string& path) override {
        drawer_->flush();
        if (!last_) capture();
        if (!last_) return false;
        if (IMG_SavePNG(last_, path.c_str()) != 0) {
            engine::log("SDL: cannot write screenshot %s: %s", path.c_str(), IMG_GetError());
            return false;
        }
        return true;
    }
    double seconds() const override {
        if (config_.steppedClock) return steppedNow_;
        return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
    }
    void sleepSeconds(double s) override {
        if (config_.steppedClock) {
            steppedNow_ += std::max(0.0, s);
            return;
        }
        SDL_Delay(static_cast<Uint32>(s * 1000));
    }
    // A wake-up is an event of its own in SDL's queue: it ends
    // SDL_WaitEventTimeout at once, or makes the next one return at once
    // (pollEvents takes it and ignores it). One in the queue is enough.
    void wake() override {
        if (wakeType_ == 0 || SDL_HasEvent(wakeType_)) return;
        SDL_Event e;
        SDL_zero(e);
        e.type = wakeType_;
        SDL_PushEvent(&e);
    }
    void waitForInput(double s) override {
        if (config_.steppedClock) {
            SDL_PumpEvents();
            if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) steppedNow_ += std::max(0.0, s);
            return;
        }
        // The event is only looked at here; pollEvents takes it.
        SDL_WaitEventTimeout(nullptr, std::max(1, static_cast<int>(std::lround(s * 1000))));
    }

private:
    // ---- keys, gamepads, focus and full screen (the game's desktop input)

    // Escape (and Android's back) is the back key; F11 and Alt+Enter switch
    // full screen; F12 asks for a screenshot; arrows, Space, Enter, Tab and
    // the digits are the game's keys.
    void keyDown(const SDL_KeyboardEvent& k, InputSink& sink) {
        const SDL_Keycode sym = k.keysym.sym;
        const bool alt = (k.keysym.mod & KMOD_ALT) != 0;
        if (sym == SDLK_ESCAPE || sym == SDLK_AC_BACK) {
            sink.onBackKey();
            return;
        }
        if (k.repeat == 0 && (sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)))) {
            toggleFullScreen();
            return;
        }
        if (sym == SDLK_F12) {
            if (k.repeat == 0) {
                keepNext_ = true;
                sink.onScreenshotKey();
            }
            return;
        }
        GameKey p;
        if ((k.keysym.mod & KMOD_CTRL) != 0 && (sym == SDLK_z || sym == SDLK_y)) {
            p.kind = sym == SDLK_y || (k.keysym.mod & KMOD_SHIFT) != 0 ? GameKey::Redo : GameKey::Undo;
            sink.onKey(p);
            return;
        }
        switch (sym) {
        case SDLK_LEFT: p.kind = GameKey::Left; break;
        case SDLK_RIGHT: p.kind = GameKey::Right; break;
        case SDLK_UP: p.kind = GameKey::Up; break;
        case SDLK_DOWN: p.kind = GameKey::Down; break;
        case SDLK_SPACE:
        case SDLK_RETURN:
        case SDLK_KP_ENTER: p.kind = GameKey::Activate; break;
        case SDLK_TAB: p.kind = (k.keysym.mod & KMOD_SHIFT) ? GameKey::Previous : GameKey::Next; break;
        default:
            if (sym >= SDLK_1 && sym <= SDLK_9) {
                p.kind = GameKey::Number;
                p.number = static_cast<int>(sym - SDLK_1) + 1;
            } else if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) {
                p.kind = GameKey::Number;
                p.number = static_cast<int>(sym - SDLK_KP_1) + 1;
            } else {
                return;
            }
        }
        sink.onKey(p);
    }

    // SDL's game controllers: the D-pad moves, A activates, B is the back
    // key, the shoulder buttons step through a group's buttons (on the play
    // screen: the boosters).
    void gamepadEvent(const SDL_Event& e, InputSink& sink) {
        if (e.type == SDL_CONTROLLERDEVICEADDED) {
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) pads_.push_back(pad);
            return;
        }
        if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
            for (auto it = pads_.begin(); it != pads_.end(); ++it) {
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
                    SDL_GameControllerClose(*it);
                    pads_.erase(it);
                    break;
                }
            }
            return;
        }
        GameKey p;
        p.gamepad = true;
        switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: p.kind = GameKey::Left; break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: p.kind = GameKey::Right; break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: p.kind = GameKey::Up; break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: p.kind = GameKey::Down; break;
        case SDL_CONTROLLER_BUTTON_A: p.kind = GameKey::Activate; break;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: p.kind = GameKey::Next; break;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: p.kind = GameKey::Previous; break;
        case SDL_CONTROLLER_BUTTON_B:
            sink.onBackKey();
            return;
        default:
            return;
        }
        sink.onKey(p);
    }

    // Minimised or without the focus, the game is away, as an app in the
    // background; back when it has both again. Each change is told once.
    void awayEvent(Uint8 event, InputSink& sink) {
        const bool wasAway = minimised_ || unfocused_;
        if (event == SDL_WINDOWEVENT_MINIMIZED) minimised_ = true;
        else if (event == SDL_WINDOWEVENT_RESTORED || event == SDL_WINDOWEVENT_MAXIMIZED) minimised_ = false;
        else if (event == SDL_WINDOWEVENT_FOCUS_LOST) unfocused_ = true;
        else if (event == SDL_WINDOWEVENT_FOCUS_GAINED) unfocused_ = false;
        else return;
        const bool away = minimised_ || unfocused_;
        if (away && !wasAway) sink.onEnterBackground();
        if (!away && wasAway) sink.onEnterForeground();
    }

public:
    bool toggleFullScreen() override {
        if (!window_) return false;
        const bool on = !isFullScreen();
        if (on) rememberWindowedPlace();
        if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            engine::log("SDL: cannot switch full screen %s: %s", on ? "on" : "off", SDL_GetError());
            return false;
        }
        return true;
    }
    bool isFullScreen() const override {
        return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    }
    bool windowPlace(WindowPlace& place) const override {
        if (!window_) return false;
        place = windowed_;
        if (!isFullScreen()) {
            SDL_GetWindowPosition(window_, &place.x, &place.y);
            SDL_GetWindowSize(window_, &place.width, &place.height);
        }
        place.fullScreen = isFullScreen();
        return place.width > 0 && place.height > 0;
    }
    void keepNextFrame() override { keepNext_ = true; }

private:
    // The window opens where it was last time when that place is still on
    // one of the screens present (else centred), and full screen if it was.
    static void lastPlace(const BackendConfig& c, int& x, int& y, Uint32& flags) {
        if (c.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (!c.placeKnown) return;
        const int n = SDL_GetNumVideoDisplays();
        for (int i = 0; i < n; ++i) {
            SDL_Rect b;
            if (SDL_GetDisplayUsableBounds(i, &b) != 0) continue;
            // Its top-left corner and a good part of its title bar on this screen.
            if (c.x >= b.x && c.y >= b.y && c.x + std::min(c.width, 120) <= b.x + b.w && c.y + 40 <= b.y + b.h) {
                x = c.x;
                y = c.y;
                return;
            }
        }
    }

    // Gamepads already plugged in; others arrive as SDL_CONTROLLERDEVICEADDED.
    void openGamepads() {
        if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            SDL_ClearError();
            return;
        }
        // Those already there are announced as added, once the events are read.
    }

    // The window took a new size (full screen on or off) whose event has
    // not been read yet: a part of the old frame's size cannot be shown.
    bool outputResizedUnseen() const {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return false;
        return w != static_cast<int>(size_.width) || h != static_cast<int>(size_.height);
    }

    void rememberWindowedPlace() {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
    }

    // The software renderer's frame is the window's surface: only the part
    // drawn this frame goes to the screen. False when the whole frame
    // should be shown as usual.
    bool presentPart(const SDL_Rect& part) {
        if (part.x == 0 && part.y == 0 && part.w >= static_cast<int>(size_.width) && part.h >= static_cast<int>(size_.height))
            return false;
        SDL_RenderFlush(renderer_);
        if (part.w <= 0 || part.h <= 0) return true; // nothing changed
        if (SDL_UpdateWindowSurfaceRects(window_, &part, 1) == 0) return true;
        SDL_ClearError();
        return false;
    }
    void resized(InputSink& sink) {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return;
        if (w == static_cast<int>(size_.width) && h == static_cast<int>(size_.height)) return;
        size_ = {static_cast<float>(w), static_cast<float>(h)};
        drawer_->setOutputSize(w, h);
        renewBackBuffer();
        if (last_) {
            SDL_FreeSurface(last_); // the next capture has the new size
            last_ = nullptr;
        }
        sink.onFrameResized(size_);
    }
    Vec2 toPixels(int x, int y) const {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        return {x * size_.width / static_cast<float>(ww), y * size_.height / static_cast<float>(wh)};
    }
    void capture() {
        int w = static_cast<int>(size_.width), h = static_cast<int>(size_.height);
        // The output may have changed size before its event arrived (full
        // screen on or off): reading it whole into a smaller picture would
        // write past its end.
        int ow = 0, oh = 0;
        if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) == 0 && ow > 0 && oh > 0) w = ow, h = oh;
        if (last_ && (last_->w != w || last_->h != h)) {
            SDL_FreeSurface(last_);
            last_ = nullptr;
        }
        if (!last_) last_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
        if (!last_) return;
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ABGR8888, last_->pixels, last_->pitch) != 0) {
            SDL_FreeSurface(last_);
            last_ = nullptr;
        }
    }

    // Frames shown by copying part of the back buffer (copySubBuffer_):
    // Mesa's software GL keeps its back buffer at the size the window had
    // when the buffers were last swapped, and only a swap makes it look at
    // the window again. Until then a frame of the new size is drawn into
    // the old buffer (shifted, cut off) and a copy of a box of the new size
    // is refused by the X server, which ends the game. So a resized window
    // swaps at once (showing the frame already there) and the frame after
    // is drawn into a buffer of the window's new size.
    void renewBackBuffer() {
        if (!copySubBuffer_) return;
        drawer_->flush();
        SDL_RenderPresent(renderer_);
        swapNext_ = true;
    }
    // Whether this present swaps instead of copying a box: the first frame
    // after a resize, and any frame drawn while the window's real size is
    // not the size the frame was drawn at (the X window changed again and
    // SDL has not told us yet). A swap puts the whole back buffer, whatever
    // its size, which the X server always takes.
    bool swapBeforeCopy() {
        bool swap = swapNext_;
        swapNext_ = false;
#if defined(SDL_VIDEO_DRIVER_X11)
        if (!swap && x11GetGeometry_) {
            Window root = 0;
            int x = 0, y = 0;
            unsigned w = 0, h = 0, border = 0, depth = 0;
            if (x11GetGeometry_(x11Display_, x11Window_, &root, &x, &y, &w, &h, &border, &depth) != 0 &&
                (static_cast<int>(w) != static_cast<int>(size_.width) || static_cast<int>(h) != static_cast<int>(size_.height)))
                swap = true;
        }
#endif
        if (!swap) return false;
        SDL_RenderPresent(renderer_);
        return true;
    }

    // Whether the frame on screen stays in the renderer's target after a
    // present, so that the next frame may redraw only what changed. A GL driver
    // that draws in software (Mesa's llvmpipe) pays for every pixel drawn:
    // offscreen its frame is a buffer that a present leaves as it is; in an
    // X window, a frame is shown by copying (part of) the back buffer to the
    // window instead of swapping, which keeps the back buffer. GL on a real
    // GPU redraws whole frames, which costs it nothing, and keeps swapping.
    void keepShownFrames() {
        SDL_RendererInfo made;
        if (SDL_GetRendererInfo(renderer_, &made) != 0) return;
        // SDL's software renderer draws into the window's framebuffer, which
        // keeps the frame: a part is redrawn and only that part shown. (Its
        // scaled copies pick their source pixels anew when a clip cuts them;
        // pictures drawn from copies at their drawn size, as the software
        // drawer does, do not, so a part redrawn under a clip matches the
        // whole frame.)
        if (made.flags & SDL_RENDERER_SOFTWARE) {
            drawer_->setKeepsShownFrame(true);
            showsWindowSurface_ = true;
            return;
        }
        if (SDL_strncmp(made.name, "opengl", 6) != 0) return;
        using GetString = const unsigned char* (*)(unsigned);
        auto glGetString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const char* name = glGetString ? reinterpret_cast<const char*>(glGetString(0x1F01 /* GL_RENDERER */)) : nullptr;
        if (!name || (!SDL_strstr(name, "llvmpipe") && !SDL_strstr(name, "softpipe"))) return;
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && SDL_strcmp(driver, "offscreen") == 0) {
            drawer_->setKeepsShownFrame(true);
            return;
        }
#if defined(SDL_VIDEO_DRIVER_X11)
        SDL_SysWMinfo wm;
        SDL_VERSION(&wm.version);
        if (!SDL_GetWindowWMInfo(window_, &wm) || wm.subsystem != SDL_SYSWM_X11) return;
        using QueryExtensions = const char* (*)(Display*, int);
        auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
        const char* extensions = query ? query(wm.info.x11.display, DefaultScreen(wm.info.x11.display)) : nullptr;
        if (!extensions || !SDL_strstr(extensions, "GLX_MESA_copy_sub_buffer")) return;
        copySubBuffer_ = reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
        if (!copySubBuffer_) return;
        x11Display_ = wm.info.x11.display;
        x11Window_ = wm.info.x11.window;
        // The window's real size, asked before each copy (SDL's X11 library
        // is loaded already; this only finds it).
        if (void* x11 = SDL_LoadObject("libX11.so.6"))
            x11GetGeometry_ = reinterpret_cast<GetGeometry>(SDL_LoadFunction(x11, "XGetGeometry"));
        if (!x11GetGeometry_) SDL_ClearError();
        drawer_->setKeepsShownFrame(true);
#endif
    }

    BackendConfig config_;
    bool keepNext_ = false;            // keep the next frame for a screenshot
    bool minimised_ = false, unfocused_ = false;
    WindowPlace windowed_;             // the window's place before full screen
    std::vector<SDL_GameController*> pads_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlRenderer> drawer_;
    SDL_Surface* last_ = nullptr;
    void (*glFinish_)() = nullptr; // with waitForDrawing on a GL renderer
#if defined(SDL_VIDEO_DRIVER_X11)
    using CopySubBuffer = void (*)(Display*, Window, int, int, int, int);
    CopySubBuffer copySubBuffer_ = nullptr; // frames shown by copy, not swap
    using GetGeometry = int (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);
    GetGeometry x11GetGeometry_ = nullptr;
    Display* x11Display_ = nullptr;
    Window x11Window_ = 0;
#else
    void (*copySubBuffer_)(void*, unsigned long, int, int, int, int) = nullptr;
    void* x11Display_ = nullptr;
    unsigned long x11Window_ = 0;
#endif
    Size size_;
    bool showsWindowSurface_ = false; // software renderer: present a part by updating it alone
    bool mouseDown_ = false;
    bool swapNext_ = false; // the next present swaps (renewBackBuffer)
    double steppedNow_ = 0; // the stepped clock (BackendConfig::steppedClock)
    Uint32 wakeType_ = 0;   // set before the director can wake it
};

} // namespace

std::unique_ptr<Backend> createSdlBackend(const BackendConfig& config, std::string& error) {
    auto b = std::make_unique<SdlBackend>();
    if (!b->init(config, error)) return nullptr;
    return b;
}

SDL_Renderer* sdlRendererOf(Backend* backend) {
    auto* b = dynamic_cast<SdlBackend*>(backend);
    return b ? b->sdl() : nullptr;
}

namespace {
// A picture being decoded on a worker thread; freed if nobody takes it.
struct DecodeAhead {
    std::future<SDL_Surface*> surface;
    ~DecodeAhead() {
        if (surface.valid())
            if (SDL_Surface* s = surface.get()) SDL_FreeSurface(s);
    }
};
} // namespace

TexturePtr sdlLoadTexture(Backend* backend, const std::string& path, const std::string& name) {
    SDL_Renderer* r = sdlRendererOf(backend);
    if (!r) return nullptr;
    int w = 0, h = 0;
    if (!readImageSize(path, w, h)) return nullptr;
    auto tex = std::make_shared<Texture>(w, h, nullptr, name);
    auto ahead = std::make_shared<DecodeAhead>();
#ifndef __EMSCRIPTEN__ // a page without worker threads decodes each picture when first drawn
    tex->setPrefetch([path, ahead] {
        // The image library initialises itself on first use; do it here,
        // on the main thread, before any worker does.
        static const bool ready = (IMG_Init(IMG_INIT_PNG), true);
        (void)ready;
        ahead->surface = std::async(std::launch::async, [path] { return IMG_Load(path.c_str()); });
    });
#endif
    tex->setLoader([r, path, ahead](Texture& t) {
        SDL_Surface* s = ahead->surface.valid() ? ahead->surface.get() : IMG_Load(path.c_str());
        if (!s) {
            engine::log("SDL: cannot decode picture %s: %s", path.c_str(), IMG_GetError());
            return false;
        }
        // No alpha channel and no transparent colour: nothing shows through.
        t.setOpaque(!SDL_ISPIXELFORMAT_ALPHA(s->format->format) && !SDL_HasColorKey(s));
        SDL_Texture* native = isSoftware(r) ? softwareTextureOf(r, s) : SDL_CreateTextureFromSurface(r, s);
        SDL_FreeSurface(s); // the texture holds the pixels now
        if (!native) {
            engine::log("SDL: cannot make a texture of %s: %s", path.c_str(), SDL_GetError());
            return false;
        }
        SDL_SetTextureScaleMode(native, SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(native, SDL_BLENDMODE_BLEND);
        t.adopt(native, &releaseTexture);
        liveTextures()[native] = {r, &t};
        return true;
    });
    return tex;
}

TexturePtr sdlCreateTexture(Backend* backend, const Image& img, const std::string& name) {
    SDL_Renderer* r = sdlRendererOf(backend);
    if (!r || img.empty()) return nullptr;
    if (isSoftware(r)) {
        SDL_Texture* t = softwareTexture(r, SDL_PIXELFORMAT_RGBA32, img.width, img.height, img.pixels.data(), img.width * 4);
        return t ? wrap(r, t, name) : nullptr;
    }
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, img.width, img.height);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, img.pixels.data(), img.width * 4);
    return wrap(r, t, name);
}

} // namespace engine

namespace engine {

bool sdlQueueMouseButton(bool down, int x, int y) {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return false;
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return SDL_PushEvent(&e) == 1;
}

bool sdlHasDisplay() {
    const char* vars[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    for (const char* v : vars)
        if (const char* value = std::getenv(v); value && *value) return true;
    return false;
}

bool sdlUsableDisplaySize(int& width, int& height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_Rect r{};
    const bool ok = SDL_GetDisplayUsableBounds(0, &r) == 0 && r.w > 0 && r.h > 0;
    if (ok) {
        width = r.w;
        height = r.h;
    }
    // Video stays up: the window comes next, and connecting to the display
    // again would only delay it.
    return ok;
}

} // namespace engine

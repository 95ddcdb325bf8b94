// Picture files through SDL_image: decoding to RGBA pixels, sizes from the
// file header (checked before any decoding), and PNG writing.

#include "engine/render/Image.h"
#include "engine/render/PictureHeader.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>

namespace engine {

namespace {
// Converts to RGBA32, whose bytes lie in memory as R, G, B, A on any byte order. `src` stays the
// caller's to free, and `out` is resized only once the conversion has worked.
bool toImage(SDL_Surface* src, Image& out) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return false;
    out.resize(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    // SDL may pad its rows, so the pitch can exceed width * 4 and a single copy of the whole block
    // could shift the picture.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(out.at(0, y), static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}
} // namespace

bool loadImage(const std::string& path, Image& out) {
    out = Image();
    int w = 0, h = 0;
    if (!readImageSize(path, w, h)) return false; // measured before it is decoded
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return false;
    bool ok = toImage(s, out);
    SDL_FreeSurface(s);
    return ok && !out.empty();
}

bool decodeImage(const void* data, size_t size, Image& out) {
    out = Image();
    if (!data || size == 0 || size > static_cast<size_t>(1) << 30) return false;
    int w = 0, h = 0;
    if (!readPictureHeader(data, size, w, h) || !pictureFits(w, h, kMaxPictureSide) || !pictureIsWhole(data, size))
        return false;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) return false;
    SDL_Surface* s = IMG_Load_RW(rw, 1);
    if (!s) return false;
    bool ok = toImage(s, out);
    SDL_FreeSurface(s);
    return ok && !out.empty();
}

// Only PNG and JPEG pictures are read, and only when their header says
// they fit (PictureHeader.h): nothing larger is ever decoded.
bool readImageSize(const std::string& path, int& width, int& height) {
    if (readPictureFileHeader(path, width, height) && pictureFits(width, height, kMaxPictureSide)) return true;
    width = height = 0;
    return false;
}

bool savePng(const std::string& path, const Image& image) {
    if (image.empty()) return false;
    // The surface borrows the pixels of `image`, so freeing it leaves them alone.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.pixels.data()), image.width,
                                                        image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

} // namespace engine

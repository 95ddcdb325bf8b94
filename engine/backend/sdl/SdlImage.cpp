// Picture files through SDL_image: decoding to RGBA pixels, PNG sizes from
// the file header, and PNG writing.

#include "engine/render/Image.h"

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
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return false;
    bool ok = toImage(s, out);
    SDL_FreeSurface(s);
    return ok && !out.empty();
}

bool decodeImage(const void* data, size_t size, Image& out) {
    out = Image();
    // The 1 GiB cap keeps the size within the int that SDL takes.
    if (!data || size == 0 || size > static_cast<size_t>(1) << 30) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) return false;
    // The 1 hands `rw` over to SDL_image, which closes it even when decoding fails, so it must not
    // be closed here.
    SDL_Surface* s = IMG_Load_RW(rw, 1);
    if (!s) return false;
    bool ok = toImage(s, out);
    SDL_FreeSurface(s);
    return ok && !out.empty();
}

bool readImageSize(const std::string& path, int& width, int& height) {
    width = height = 0;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        unsigned char h[24];
        size_t n = std::fread(h, 1, sizeof h, f);
        std::fclose(f);
        static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        // A PNG opens with its 8-byte signature, then the IHDR chunk: length at 8, type at 12,
        // big-endian width at 16 and height at 20. Bytes 00 00 01 00 give 256.
        if (n == sizeof h && std::memcmp(h, sig, 8) == 0 && std::memcmp(h + 12, "IHDR", 4) == 0) {
            auto be32 = [](const unsigned char* p) {
                return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                       static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
            };
            uint32_t w = be32(h + 16), hh = be32(h + 20);
            if (w == 0 || hh == 0 || w > 1u << 24 || hh > 1u << 24) return false;
            width = static_cast<int>(w);
            height = static_cast<int>(hh);
            return true;
        }
    } else {
        return false;
    }
    // No PNG header, or fewer than 24 bytes: decode the whole picture for its size.
    Image img;
    if (!loadImage(path, img)) return false;
    width = img.width;
    height = img.height;
    return true;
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

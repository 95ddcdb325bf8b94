#pragma once
// Pictures as plain pixels, and the file formats we read and write. The
// decoding lives with the SDL backend (SDL_image); this header keeps SDL out
// of everything else. Pixels are RGBA, 8 bits each, not premultiplied, rows
// from the top.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels; // width * height * 4

    Image() = default;
    Image(int w, int h) { resize(w, h); }
    void resize(int w, int h) {
        width = w > 0 ? w : 0;
        height = h > 0 ? h : 0;
        pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    }
    bool empty() const { return width <= 0 || height <= 0; }
    uint8_t* at(int x, int y) { return &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4]; }
    const uint8_t* at(int x, int y) const {
        return &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    }
};

// Decodes a PNG or JPEG picture. False, with `out` empty, when the file is
// missing, not a picture, or larger than kMaxPictureSide on a side
// (PictureHeader.h; the header is read before anything is decoded).
bool loadImage(const std::string& path, Image& out);
// The same from bytes in memory (a download); the format is recognised from
// the bytes. False, with `out` empty, when they are not such a picture.
bool decodeImage(const void* data, size_t size, Image& out);
// Pixel size from the PNG or JPEG header, without decoding. False when it
// is not such a picture or is larger than kMaxPictureSide on a side.
bool readImageSize(const std::string& path, int& width, int& height);
bool savePng(const std::string& path, const Image& image);

} // namespace engine

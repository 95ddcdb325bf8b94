#include "engine/render/PictureHeader.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace engine {

namespace {

uint32_t be32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           static_cast<uint32_t>(p[3]);
}
uint32_t be16(const unsigned char* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }

bool pngHeader(const unsigned char* b, size_t n, uint32_t& w, uint32_t& h) {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (n < 24 || std::memcmp(b, sig, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) return false;
    w = be32(b + 16);
    h = be32(b + 20);
    return true;
}

// Every chunk lies whole inside the bytes, up to IEND. A chunk that runs
// past the end makes the decoder read on at the end for ever (it is handed
// the same bytes again), so such a file is refused before it is decoded.
bool pngChunksWhole(const unsigned char* b, size_t n) {
    size_t i = 8;
    while (i + 12 <= n) {
        const uint32_t len = be32(b + i);
        if (len > 0x7FFFFFFFu || len > n - i - 12) return false;
        if (std::memcmp(b + i + 4, "IEND", 4) == 0) return true;
        i += 12 + static_cast<size_t>(len);
    }
    return false;
}

// Walks the markers up to the first frame header (SOF0-SOF15 but DHT,
// JPG and DAC); a scan or the end before it is a broken file.
bool jpegHeader(const unsigned char* b, size_t n, uint32_t& w, uint32_t& h) {
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
    size_t i = 2;
    while (i < n) {
        if (b[i] != 0xFF) return false;
        while (i < n && b[i] == 0xFF) ++i; // fill bytes
        if (i >= n) return false;
        const unsigned char m = b[i++];
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) continue; // markers without a length
        if (m == 0xD9 || m == 0xDA || m == 0x00) return false;
        if (i + 2 > n) return false;
        const uint32_t len = be16(b + i);
        if (len < 2) return false;
        const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (frame) {
            if (len < 7 || i + 7 > n) return false;
            h = be16(b + i + 3);
            w = be16(b + i + 5);
            return true;
        }
        i += len;
    }
    return false;
}

} // namespace

bool readPictureHeader(const void* data, size_t size, int& width, int& height) {
    width = height = 0;
    if (!data) return false;
    const auto* b = static_cast<const unsigned char*>(data);
    uint32_t w = 0, h = 0;
    if (!pngHeader(b, size, w, h) && !jpegHeader(b, size, w, h)) return false;
    // Larger than any decoder takes (PNG allows 2^31 - 1); 0 is no picture.
    if (w == 0 || h == 0 || w > (1u << 24) || h > (1u << 24)) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool pictureIsWhole(const void* data, size_t size) {
    if (!data) return false;
    const auto* b = static_cast<const unsigned char*>(data);
    uint32_t w = 0, h = 0;
    if (pngHeader(b, size, w, h)) return pngChunksWhole(b, size);
    return jpegHeader(b, size, w, h);
}

bool readPictureFileHeader(const std::string& path, int& width, int& height) {
    width = height = 0;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<unsigned char> head(24);
    size_t n = std::fread(head.data(), 1, head.size(), f);
    head.resize(n);
    uint32_t pw = 0, ph = 0;
    if (pngHeader(head.data(), head.size(), pw, ph)) {
        // The chunks, by their lengths, without reading their data.
        bool whole = false;
        if (std::fseek(f, 0, SEEK_END) == 0) {
            const long end = std::ftell(f);
            long at = 8;
            unsigned char c[8];
            while (end > 0 && at + 12 <= end && std::fseek(f, at, SEEK_SET) == 0 && std::fread(c, 1, 8, f) == 8) {
                const uint32_t len = be32(c);
                if (len > 0x7FFFFFFFu || static_cast<long long>(len) > static_cast<long long>(end) - at - 12) break;
                if (std::memcmp(c + 4, "IEND", 4) == 0) {
                    whole = true;
                    break;
                }
                at += 12 + static_cast<long>(len);
            }
        }
        std::fclose(f);
        return whole && readPictureHeader(head.data(), head.size(), width, height);
    }
    if (n >= 2 && head[0] == 0xFF && head[1] == 0xD8) {
        // A JPEG's frame header follows its metadata segments.
        head.resize(kMaxPictureHeaderBytes);
        n += std::fread(head.data() + n, 1, head.size() - n, f);
        head.resize(n);
    }
    std::fclose(f);
    return readPictureHeader(head.data(), head.size(), width, height);
}

bool pictureFits(int width, int height, int maxSide) {
    return width > 0 && height > 0 && width <= maxSide && height <= maxSide;
}

} // namespace engine

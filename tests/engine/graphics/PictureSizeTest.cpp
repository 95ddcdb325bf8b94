// Pictures are measured by their header before anything is decoded: a PNG
// or JPEG that claims more than the game's largest picture may be is
// refused at once, as a file of the data folder or as bytes, whatever its
// own size on disk.

#include "engine/graphics/TextureCache.h"
#include "engine/render/Image.h"
#include "engine/render/PictureHeader.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

uint32_t crc32(const unsigned char* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

void be32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

std::vector<unsigned char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// A real 64 x 64 PNG whose header then claims w x h (with a good CRC, so a
// decoder would believe it and size its pixels by it).
std::vector<unsigned char> forgedPng(const std::string& scratch, uint32_t w, uint32_t h) {
    engine::Image img(64, 64);
    EXPECT_TRUE(engine::savePng(scratch, img));
    std::vector<unsigned char> b = fileBytes(scratch);
    be32(b, 16, w);
    be32(b, 20, h);
    be32(b, 29, crc32(b.data() + 12, 17));
    return b;
}

// The start of a JPEG: SOI, an APP0 segment of `app` bytes, then a
// baseline frame header of w x h.
std::vector<unsigned char> jpegHead(uint16_t w, uint16_t h, size_t app = 14, unsigned char frame = 0xC0) {
    std::vector<unsigned char> b = {0xFF, 0xD8, 0xFF, 0xE0};
    const size_t len = app + 2;
    b.push_back(static_cast<unsigned char>(len >> 8));
    b.push_back(static_cast<unsigned char>(len));
    b.insert(b.end(), app, 'J');
    b.insert(b.end(), {0xFF, 0xFF, frame, 0x00, 0x11, 0x08, static_cast<unsigned char>(h >> 8),
                       static_cast<unsigned char>(h), static_cast<unsigned char>(w >> 8), static_cast<unsigned char>(w),
                       0x03});
    return b;
}

} // namespace

TEST(PictureSize, HeadersOfPngAndJpegAreReadAndEverythingElseIsNoPicture) {
    TempFolder folder;
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        int w, h; // 0: not readable
    };
    const std::vector<unsigned char> png = forgedPng(folder.file("a.png"), 64, 64);
    const std::vector<unsigned char> jpeg = jpegHead(30, 30);
    const Case cases[] = {
        {"png", png, 64, 64},
        {"forged png", forgedPng(folder.file("b.png"), 16384, 16384), 16384, 16384},
        {"png of width 0", forgedPng(folder.file("c.png"), 0, 5), 0, 0},
        {"png cut in its header", std::vector<unsigned char>(png.begin(), png.begin() + 20), 0, 0},
        {"jpeg", jpegHead(640, 480), 640, 480},
        {"progressive jpeg", jpegHead(300, 200, 14, 0xC2), 300, 200},
        {"jpeg after a long segment", jpegHead(30000, 20000, 60000), 30000, 20000},
        {"jpeg of height 0", jpegHead(30, 0), 0, 0},
        {"jpeg cut before its frame", std::vector<unsigned char>(jpeg.begin(), jpeg.begin() + 12), 0, 0},
        {"jpeg whose scan comes first", {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02}, 0, 0},
        {"jpeg with a segment length of 0", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x00, 0xFF, 0xC0}, 0, 0},
        {"gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, 0, 0},
        {"html", {'<', 'h', 't', 'm', 'l', '>'}, 0, 0},
        {"nothing", {}, 0, 0},
    };
    for (const Case& c : cases) {
        int w = -1, h = -1;
        EXPECT_EQ(engine::readPictureHeader(c.bytes.data(), c.bytes.size(), w, h), c.w > 0) << c.what;
        EXPECT_EQ(w, c.w) << c.what;
        EXPECT_EQ(h, c.h) << c.what;
        // The same from a file.
        const std::string path = folder.file("case.bin");
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        EXPECT_EQ(engine::readPictureFileHeader(path, w, h), c.w > 0) << c.what;
        EXPECT_EQ(w, c.w) << c.what;
    }
}

TEST(PictureSize, AFileLargerThanTheLargestPictureIsRefusedBeforeDecoding) {
    TempFolder folder;
    struct Case {
        uint32_t w, h;
        bool read;
    };
    const Case cases[] = {{64, 64, true},         {engine::kMaxPictureSide, 64, true}, {engine::kMaxPictureSide + 1, 64, false},
                          {64, 8192, false},      {16384, 16384, false},              {0x7FFFFFFF, 1, false}};
    for (const Case& c : cases) {
        const std::string path = folder.file("atlas.png");
        const std::vector<unsigned char> b = forgedPng(folder.file("scratch.png"), c.w, c.h);
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        int w = 0, h = 0;
        EXPECT_EQ(engine::readImageSize(path, w, h), c.read) << c.w << "x" << c.h;
        if (!c.read) {
            engine::Image img;
            EXPECT_FALSE(engine::loadImage(path, img)) << c.w << "x" << c.h;
            EXPECT_FALSE(engine::decodeImage(b.data(), b.size(), img)) << c.w << "x" << c.h;
            EXPECT_TRUE(img.empty());
        }
    }
    // A chunk whose length runs past the end of the file (the decoder would
    // read on at the end for ever) makes it no picture, as a file or bytes.
    {
        std::vector<unsigned char> b = forgedPng(folder.file("scratch.png"), 64, 64);
        be32(b, 33, 0xFF3F);
        const std::string path = folder.file("cut.png");
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        int w = 0, h = 0;
        EXPECT_FALSE(engine::readImageSize(path, w, h));
        engine::Image cut;
        EXPECT_FALSE(engine::loadImage(path, cut));
        EXPECT_FALSE(engine::decodeImage(b.data(), b.size(), cut));
        EXPECT_FALSE(engine::pictureIsWhole(b.data(), b.size()));
        b.resize(b.size() - 12); // no end chunk
        be32(b, 33, 0);
        EXPECT_FALSE(engine::pictureIsWhole(b.data(), b.size()));
    }
    // Our own pictures still read, decoded or measured.
    engine::Image img(100, 30);
    ASSERT_TRUE(engine::savePng(folder.file("own.png"), img));
    engine::Image back;
    ASSERT_TRUE(engine::loadImage(folder.file("own.png"), back));
    EXPECT_EQ(back.width, 100);
    const std::vector<unsigned char> own = fileBytes(folder.file("own.png"));
    ASSERT_TRUE(engine::decodeImage(own.data(), own.size(), back));
    EXPECT_EQ(back.height, 30);
}

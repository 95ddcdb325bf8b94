#pragma once
// Shared fixtures for the drawing tests: a temporary resource folder with
// pictures made on the spot, a headless or offscreen SDL director, and
// screenshots read back as pixels.

#include "engine/backend/Backend.h"
#include "engine/core/Director.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/graphics/SpriteFrameCache.h"
#include "engine/graphics/TextureCache.h"
#include "engine/render/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>

namespace gfxtest {

using namespace engine;

inline std::string makeTempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "nocturna-gfx-XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    return made ? std::string(made) : std::string();
}

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A picture of `w` × `h` pixels; `paint(x, y)` gives each pixel's colour.
template <class F> void writePicture(const std::string& path, int w, int h, F paint) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color4B c = paint(x, y);
            uint8_t* p = img.at(x, y);
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    ASSERT_TRUE(savePng(path, img)) << path;
}

inline void writeSolid(const std::string& path, int w, int h, Color4B c) {
    writePicture(path, w, h, [c](int, int) { return c; });
}

// A DejaVu (or Liberation) face from the system, for label tests.
inline std::string systemFont() {
    for (const char* f : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                          "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"})
        if (std::filesystem::exists(f)) return f;
    return "";
}

// Colour distance, for pixel checks that allow for filtering.
inline int diff(const uint8_t* p, Color4B c) {
    return std::abs(p[0] - c.r) + std::abs(p[1] - c.g) + std::abs(p[2] - c.b);
}

class GraphicsTest : public ::testing::Test {
protected:
    static constexpr int kW = 200, kH = 200;

    void SetUp() override {
        Director::reset();
        dir = makeTempDir();
        ASSERT_FALSE(dir.empty());
        Resources::setSearchPaths({dir});
        Director& d = Director::getInstance();
        d.setDesignResolutionSize(kW, kH);
        d.setContentScaleFactor(1);
        d.setBackgroundColor({0, 0, 0, 255});
        useHeadless();
    }
    void TearDown() override {
        Director::reset();
        SpriteFrameCache::getInstance().removeAll();
        TextureCache::getInstance().removeAll();
        Director::getInstance().setBackend(createHeadlessBackend(BackendConfig{kW, kH}));
        Resources::setSearchPaths({});
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void useHeadless() { Director::getInstance().setBackend(createHeadlessBackend(BackendConfig{kW, kH})); }
    // The SDL backend offscreen, at the test's size; `tune` changes the
    // rest of its configuration.
    void useSdl(const std::function<void(BackendConfig&)>& tune = {}) {
        BackendConfig c;
        c.width = kW;
        c.height = kH;
        c.offscreen = true;
        c.keepLastFrame = true;
        if (tune) tune(c);
        std::string error;
        auto b = createSdlBackend(c, error);
        ASSERT_TRUE(b) << error;
        Director::getInstance().setBackend(std::move(b));
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }

    // A scene to put nodes in, running.
    ScenePtr scene() {
        if (!scene_) {
            scene_ = Scene::create();
            Director::getInstance().runWithScene(scene_);
        }
        return scene_;
    }

    // Draws the running scene and reads the frame back.
    Image frame() {
        Director::getInstance().drawScene();
        Image img;
        const std::string shot = path("frame.png");
        EXPECT_TRUE(Director::getInstance().getBackend()->saveScreenshot(shot));
        EXPECT_TRUE(loadImage(shot, img));
        return img;
    }
    // The frame's pixel under a world point (y up, one pixel per point).
    static const uint8_t* at(const Image& img, float x, float y) {
        int px = static_cast<int>(x), py = kH - 1 - static_cast<int>(y);
        px = std::clamp(px, 0, img.width - 1);
        py = std::clamp(py, 0, img.height - 1);
        return img.at(px, py);
    }

    std::string dir;
    ScenePtr scene_;
};

} // namespace gfxtest

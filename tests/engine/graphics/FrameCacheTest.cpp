// The still bottom of a frame is kept drawn by the renderer (software and
// GL): later frames draw only what changes above it, and every frame has
// exactly the pixels it has when drawn whole.

#include "GraphicsSupport.h"

#include "engine/graphics/Sprite.h"
#include "engine/render/Renderer.h"

#include <cstdlib>
#include <vector>

namespace gfxtest {
namespace {

// Clips its children to a square, as a scroll view or the board does.
class Clipper : public Node {
protected:
    void beforeChildren(Renderer& r, const DrawState&) override { r.pushClip(Rect(20, 20, 150, 150)); }
    void afterChildren(Renderer& r, const DrawState&) override { r.popClip(); }
};

class FrameCacheTest : public GraphicsTest {
protected:
    void useRenderer(bool software) {
        if (software) ::setenv("SDL_RENDER_DRIVER", "software", 1);
        useSdl();
        ::unsetenv("SDL_RENDER_DRIVER");
    }
    void SetUp() override {
        GraphicsTest::SetUp();
        // Pictures that blend in every way a scene's bottom does: opaque,
        // see-through, added, scaled and turned.
        writePicture(path("sky.png"), 64, 64, [](int x, int y) {
            return Color4B(static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4), 90, 255);
        });
        writePicture(path("mist.png"), 50, 50, [](int x, int y) {
            return Color4B(200, 220, 255, static_cast<uint8_t>((x * 5 + y * 3) % 256));
        });
        writeSolid(path("glow.png"), 30, 30, {90, 60, 20, 160});
        writeSolid(path("dot.png"), 12, 12, {255, 255, 0, 255});
        auto sky = Sprite::create("sky.png");
        sky->setAnchorPoint({0, 0});
        sky->setScale(kW / 64.0f);
        scene()->addChild(sky);
        sky_ = sky;
        for (int i = 0; i < 3; ++i) {
            auto mist = Sprite::create("mist.png");
            mist->setPosition({60.0f + 40 * i, 90.0f + 20 * i});
            mist->setScale(2.3f);
            mist->setRotation(17.0f * i);
            scene()->addChild(mist);
        }
        auto glow = Sprite::create("glow.png");
        glow->setPosition({100, 100});
        glow->setScale(5);
        glow->setBlendAdditive(true);
        scene()->addChild(glow);
        // The dot moves inside a clip, over a still picture in the same
        // clip: the kept part ends with the clip still open.
        auto clip = std::make_shared<Clipper>();
        scene()->addChild(clip);
        auto inside = Sprite::create("glow.png");
        inside->setPosition({40, 160});
        inside->setScale(2);
        clip->addChild(inside);
        dot_ = Sprite::create("dot.png");
        dot_->setScale(3);
        clip->addChild(dot_);
    }
    Renderer& renderer() { return Director::getInstance().getBackend()->renderer(); }

    struct Shown {
        Image picture;
        double pixels; // drawn for it
    };
    // The same run of frames: the dot moves each frame, and at frame 4 the
    // sky below changes colour.
    std::vector<Shown> play() {
        std::vector<Shown> out;
        for (int k = 0; k < 8; ++k) {
            dot_->setPosition({30.0f + 20 * k, 40.0f + 7 * k});
            sky_->setColor(k >= 4 ? Color3B{200, 255, 255} : Color3B::white());
            renderer().resetStats();
            Image img = frame();
            out.push_back({std::move(img), renderer().stats().pixels});
        }
        return out;
    }
    SpritePtr sky_, dot_;
};

TEST_F(FrameCacheTest, LaterFramesDrawOnlyWhatChangesAndLookTheSame) {
  for (bool software : {true, false}) {
    SCOPED_TRACE(software ? "software" : "GL");
    useRenderer(software);
    Director::getInstance().setFrameCache(false);
    const std::vector<Shown> whole = play();
    Director::getInstance().setFrameCache(true);
    const std::vector<Shown> kept = play();
    ASSERT_EQ(whole.size(), kept.size());
    for (size_t k = 0; k < whole.size(); ++k) {
        SCOPED_TRACE(k);
        const Image& a = whole[k].picture;
        const Image& b = kept[k].picture;
        ASSERT_EQ(a.width, b.width);
        ASSERT_EQ(a.height, b.height);
        int differ = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (diff(a.at(x, y), {b.at(x, y)[0], b.at(x, y)[1], b.at(x, y)[2], 255}) != 0) ++differ;
        EXPECT_EQ(differ, 0);
    }
    // Frames 0 and 1 are drawn whole (where the frame changes is not known
    // yet), frame 2 keeps the still part, and frame 3 only copies it and
    // draws the dot. The sky's change at frame 4 is drawn whole, and the
    // still part is kept again at frame 6.
    for (size_t k : {3u, 7u}) EXPECT_LT(kept[k].pixels, whole[k].pixels * 0.6) << k;
    for (size_t k : {0u, 1u, 4u, 5u}) EXPECT_EQ(kept[k].pixels, whole[k].pixels) << k;
  }
}

} // namespace
} // namespace gfxtest

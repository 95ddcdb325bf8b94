// Frames that draw less than the whole picture (software and GL): the still
// bottom of a frame kept drawn by the renderer, so later frames draw only
// what changes above it; and, where the renderer's target keeps the frame
// on screen, only the box where the next frame differs redrawn. Every frame
// has exactly the pixels it has when drawn whole.

#include "GraphicsSupport.h"

#include "engine/graphics/Sprite.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/render/Renderer.h"

#include <SDL.h>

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
        scene()->addChild(sky, -2);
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
    // Two more changes, for frames that differ in more than their last
    // drawing: a picture low in the drawing order that moves each frame, and
    // one between the mists that shows only every other frame (so the frames
    // do not even draw as many pictures).
    void addDrifterAndBlinker() {
        drifter_ = Sprite::create("dot.png");
        scene()->addChild(drifter_, -1);
        blinker_ = Sprite::create("glow.png");
        blinker_->setPosition({150, 60});
        blinker_->setRotation(30);
        scene()->addChild(blinker_, -1);
    }
    // The same run of frames: the dot moves each frame, and at frame 4 the
    // sky below changes colour.
    std::vector<Shown> play() {
        std::vector<Shown> out;
        for (int k = 0; k < 8; ++k) {
            if (drifter_) drifter_->setPosition({150.0f - 3 * k, 110.0f});
            if (blinker_) blinker_->setVisible(k % 2 == 1);
            dot_->setPosition({30.0f + 20 * k, 40.0f + 7 * k});
            sky_->setColor(k >= 4 ? Color3B{200, 255, 255} : Color3B::white());
            renderer().resetStats();
            Image img = frame();
            out.push_back({std::move(img), renderer().stats().pixels});
        }
        return out;
    }
    // Pixels where two pictures differ (the frame's own alpha aside).
    static int differing(const Image& a, const Image& b) {
        if (a.width != b.width || a.height != b.height) return -1;
        int differ = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (diff(a.at(x, y), {b.at(x, y)[0], b.at(x, y)[1], b.at(x, y)[2], 255}) != 0) ++differ;
        return differ;
    }
    SpritePtr sky_, dot_, drifter_, blinker_;
};

TEST_F(FrameCacheTest, LaterFramesDrawOnlyWhatChangesAndLookTheSame) {
  for (bool software : {true, false}) {
    SCOPED_TRACE(software ? "software" : "GL");
    useRenderer(software);
    Director::getInstance().setPartialFrames(false);
    Director::getInstance().setFrameCache(false);
    const std::vector<Shown> whole = play();
    Director::getInstance().setFrameCache(true);
    const std::vector<Shown> kept = play();
    ASSERT_EQ(whole.size(), kept.size());
    for (size_t k = 0; k < whole.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(differing(whole[k].picture, kept[k].picture), 0);
    }
    // Frames 0 and 1 are drawn whole (where the frame changes is not known
    // yet), frame 2 keeps the still part, and frame 3 only copies it and
    // draws the dot. The sky's change at frame 4 is drawn whole, and the
    // still part is kept again at frame 6.
    for (size_t k : {3u, 7u}) EXPECT_LT(kept[k].pixels, whole[k].pixels * 0.6) << k;
    for (size_t k : {0u, 1u, 4u, 5u}) EXPECT_EQ(kept[k].pixels, whole[k].pixels) << k;
  }
}

// Both GL through Mesa's software driver and SDL's software renderer keep
// the frame on screen. The software renderer draws scaled pictures from
// copies at their drawn size, so a part redrawn under a clip (the frame's
// changed box cutting the scaled sky, the mists, the glows) has exactly the
// pixels of the whole frame.
TEST_F(FrameCacheTest, PartialFramesRedrawOnlyTheChangedBoxAndLookTheSame) {
  for (bool software : {true, false}) {
    SCOPED_TRACE(software ? "software" : "GL");
    useRenderer(software);
    ASSERT_TRUE(renderer().keepsShownFrame());
    auto& director = Director::getInstance();
    director.setFrameCache(false);
    director.setPartialFrames(false);
    blinker_ = drifter_ = nullptr;
    const std::vector<Shown> whole = play();
    director.setPartialFrames(true);
    const std::vector<Shown> partial = play();
    ASSERT_EQ(whole.size(), partial.size());
    for (size_t k = 0; k < whole.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(differing(whole[k].picture, partial[k].picture), 0);
    }
    // Where only the dot moves, the box of its last and new places is
    // redrawn; the sky's change (frames 0 and 4) is drawn whole.
    for (size_t k : {1u, 2u, 3u, 5u, 6u, 7u}) EXPECT_LT(partial[k].pixels, whole[k].pixels * 0.2) << k;
    for (size_t k : {0u, 4u}) EXPECT_EQ(partial[k].pixels, whole[k].pixels) << k;

    // A window that lost its picture (uncovered) is drawn and shown whole,
    // though nothing changed.
    renderer().resetStats();
    director.onFrameExposed();
    EXPECT_EQ(differing(frame(), partial.back().picture), 0);
    EXPECT_EQ(renderer().stats().pixels, whole.back().pixels);

    // Changes low in the order and pictures that come and go are redrawn
    // just as exactly.
    addDrifterAndBlinker();
    director.setPartialFrames(false);
    const std::vector<Shown> whole2 = play();
    director.setPartialFrames(true);
    const std::vector<Shown> partial2 = play();
    for (size_t k = 0; k < whole2.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(differing(whole2[k].picture, partial2[k].picture), 0);
        if (k != 0 && k != 4) {
            EXPECT_LT(partial2[k].pixels, whole2[k].pixels);
        }
    }
    if (drifter_) drifter_->removeFromParent(true);
    if (blinker_) blinker_->removeFromParent(true);
  }
}

// SDL's software renderer: a picture drawn scaled, turned by quarter turns,
// mirrored, tinted or faded is drawn by SDL's own stretch the first time and
// from a copy at its drawn size once that size comes again; both show the
// very same pixels.
TEST_F(FrameCacheTest, PicturesDrawnFromTheirCopiesLookAsSdlDrawsThem) {
    useRenderer(true);
    auto& director = Director::getInstance();
    director.setFrameCache(false);
    director.setPartialFrames(false);
    struct Case {
        float scale, rotation;
        bool flipped;
        Color3B color;
        uint8_t opacity;
    };
    const Case cases[] = {{2.3f, 0, false, Color3B::white(), 255},  {0.7f, 0, false, {200, 90, 255}, 255},
                          {1.6f, 90, false, Color3B::white(), 255}, {1.3f, 180, true, Color3B::white(), 200},
                          {0.8f, 270, false, {255, 180, 120}, 255}, {1.0f, 90, true, Color3B::white(), 255},
                          {1.9f, 0, true, Color3B::white(), 120}};
    float x = 30;
    for (const Case& c : cases) {
        auto mist = Sprite::create("mist.png");
        mist->setPosition({x, 120});
        mist->setScale(c.scale);
        mist->setRotation(c.rotation);
        mist->setFlippedY(c.flipped);
        mist->setColor(c.color);
        mist->setOpacity(c.opacity);
        scene()->addChild(mist, 5);
        x += 22;
    }
    const Image first = frame();
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(differing(first, frame()), 0);
    }
}

// A window made larger is drawn to its new edges: a picture that lies
// wholly beyond the first size shows. (SDL's software renderer: offscreen,
// a GL frame is a buffer of the first size for good.)
TEST_F(FrameCacheTest, AWindowMadeLargerIsDrawnToItsNewEdges) {
    useRenderer(true);
    auto& director = Director::getInstance();
    frame();
    SDL_Window* window = SDL_RenderGetWindow(sdlRendererOf(director.getBackend()));
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 2 * kW, 2 * kH);
    director.getBackend()->pollEvents(director);
    ASSERT_EQ(director.getBackend()->frameSize().width, 2 * kW);
    // The scene is drawn twice as large: a dot at (170, 30) is at pixel
    // (340, 340), past the first frame's edge.
    auto far = Sprite::create("dot.png");
    far->setScale(3);
    far->setPosition({170, 30});
    scene()->addChild(far);
    const Image after = frame();
    ASSERT_EQ(after.width, 2 * kW);
    EXPECT_EQ(diff(after.at(340, 340), {255, 255, 0, 255}), 0);
}

} // namespace
} // namespace gfxtest

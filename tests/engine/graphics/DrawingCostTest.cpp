// What a frame costs the SDL renderer: pictures decode when they first show
// and never when they stay off screen, quads that show nothing are skipped,
// quads of one texture in a row go to the device together without changing
// the picture, and a new scene frees the pixels of what it no longer shows.

#include "GraphicsSupport.h"

#include "engine/graphics/Sprite.h"
#include "engine/render/Renderer.h"

namespace gfxtest {
namespace {

class DrawingCostTest : public GraphicsTest {
protected:
    Renderer& renderer() { return Director::getInstance().getBackend()->renderer(); }
};

TEST_F(DrawingCostTest, OnlyPicturesThatShowAreDecodedAndDrawn) {
    useSdl();
    struct Case {
        const char* name;
        Vec2 centre; // of a 20 x 20 sprite, in a 200 x 200 frame
        bool shows;
    };
    const Case cases[] = {
        {"middle", {100, 100}, true},         {"corner", {5, 5}, true},
        {"left edge", {-9, 100}, true},       {"far left", {-11, 100}, false},
        {"far right", {211, 100}, false},     {"above", {100, 230}, false},
        {"below", {100, -40}, false},         {"top right, just in", {205, 205}, true},
    };
    std::vector<SpritePtr> sprites;
    for (const Case& c : cases) {
        const std::string file = std::string(c.name) + ".png";
        writeSolid(path(file), 20, 20, {0, 200, 0, 255});
        auto s = Sprite::create(file);
        s->setPosition(c.centre);
        scene()->addChild(s);
        sprites.push_back(s);
    }
    renderer().resetStats();
    Image img = frame();
    for (size_t i = 0; i < sprites.size(); ++i) {
        EXPECT_EQ(sprites[i]->getTexture()->isLoaded(), cases[i].shows) << cases[i].name;
    }
    const int hidden = static_cast<int>(std::count_if(std::begin(cases), std::end(cases), [](const Case& c) { return !c.shows; }));
    EXPECT_EQ(renderer().stats().quads, static_cast<int64_t>(std::size(cases)));
    EXPECT_EQ(renderer().stats().culled, hidden);
    // What shows is still drawn.
    EXPECT_LT(diff(at(img, 100, 100), {0, 200, 0, 255}), 6);
    EXPECT_LT(diff(at(img, 0, 100), {0, 200, 0, 255}), 6); // the left edge's last column
    EXPECT_LT(diff(at(img, 198, 198), {0, 200, 0, 255}), 6);
}

TEST_F(DrawingCostTest, AClipHidesWhatLiesOutsideIt) {
    useSdl();
    writeSolid(path("dot.png"), 10, 10, {255, 255, 255, 255});
    struct Clipped : Node {
        void beforeChildren(Renderer& r, const DrawState&) override { r.pushClip(Rect(0, 0, 50, 50)); }
        void afterChildren(Renderer& r, const DrawState&) override { r.popClip(); }
    };
    auto clip = std::make_shared<Clipped>();
    scene()->addChild(clip);
    auto inside = Sprite::create("dot.png");
    inside->setPosition(25, 25);
    auto outside = Sprite::create("dot.png");
    outside->setPosition(120, 120); // on screen, but not in the clip
    clip->addChild(inside);
    clip->addChild(outside);
    renderer().resetStats();
    Image img = frame();
    EXPECT_EQ(renderer().stats().culled, 1);
    EXPECT_LT(diff(at(img, 25, 25), {255, 255, 255, 255}), 6);
    EXPECT_LT(diff(at(img, 120, 120), {0, 0, 0, 255}), 6);
}

// Sprites of one atlas in a row, overlapping, tinted, turned and mirrored:
// queued together, or each sent alone (an invisible colour quad between
// them, of another texture, makes the renderer send each at once), the picture is the same.
TEST_F(DrawingCostTest, QuadsOfOneTextureInARowDrawAsOneCallAndLookTheSame) {
    useSdl();
    Director::getInstance().setPartialFrames(false); // each frame drawn whole, to count its calls
    writePicture(path("atlas.png"), 32, 16, [](int x, int y) {
        return x < 16 ? Color4B(255, static_cast<uint8_t>(y * 16), 0, 255) : Color4B(0, 80, 255, 160);
    });
    writeSolid(path("clear.png"), 4, 4, {0, 0, 0, 0});
    auto build = [&](bool separated) {
        scene()->removeAllChildren();
        for (int i = 0; i < 12; ++i) {
            auto s = Sprite::createWithTexture(TextureCache::getInstance().addImage("atlas.png"),
                                               Rect{static_cast<float>((i % 2) * 16), 0, 16, 16});
            s->setPosition(30.0f + 11.0f * static_cast<float>(i), 60.0f + 7.0f * static_cast<float>(i % 4));
            s->setScale(2.5f);
            s->setRotation(static_cast<float>(i * 30));
            s->setFlippedX(i % 3 == 0);
            s->setColor({255, static_cast<uint8_t>(255 - i * 10), 255});
            s->setOpacity(static_cast<uint8_t>(255 - i * 8));
            scene()->addChild(s);
            if (separated) {
                auto gap = Sprite::create("clear.png");
                gap->setPosition(100, 100);
                scene()->addChild(gap);
            }
        }
    };
    build(false);
    renderer().resetStats();
    Image together = frame();
    const auto batched = renderer().stats();
    build(true);
    renderer().resetStats();
    Image apart = frame();
    const auto single = renderer().stats();

    ASSERT_EQ(together.pixels.size(), apart.pixels.size());
    size_t differing = 0;
    for (size_t i = 0; i < together.pixels.size(); ++i) differing += together.pixels[i] != apart.pixels[i];
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(batched.quads, 12);
    EXPECT_GE(single.calls, 24) << "each sprite sent alone";
    const std::string driver = std::getenv("SDL_RENDER_DRIVER") ? std::getenv("SDL_RENDER_DRIVER") : "";
    if (driver != "software") {
        EXPECT_EQ(batched.calls, 1) << "one call for the twelve";
    }
}

TEST_F(DrawingCostTest, ANewSceneFreesThePixelsItDoesNotShowAndTheyComeBackWhenShown) {
    useSdl();
    writeSolid(path("old.png"), 20, 20, {200, 0, 0, 255});
    writeSolid(path("new.png"), 20, 20, {0, 0, 200, 255});
    auto& director = Director::getInstance();
    std::vector<uint64_t> shown;
    director.setSceneShownHook([&](uint64_t epoch) {
        shown.push_back(epoch);
        TextureCache::getInstance().unloadUnusedSince(epoch);
    });
    auto first = Scene::create();
    auto oldSprite = Sprite::create("old.png");
    oldSprite->setPosition(100, 100);
    first->addChild(oldSprite);
    director.runWithScene(first);
    director.drawScene();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(oldSprite->getTexture()->isLoaded());

    auto second = Scene::create();
    auto newSprite = Sprite::create("new.png");
    newSprite->setPosition(100, 100);
    second->addChild(newSprite);
    director.replaceScene(second, 0.5, {0, 0, 0});
    auto& clock = director.getScheduler();
    // During the fade both scenes are drawn in turn; nothing is freed yet.
    for (int i = 0; i < 20; ++i) {
        clock.tick();
        director.drawScene();
    }
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_TRUE(oldSprite->getTexture()->isLoaded());
    for (int i = 0; i < 20; ++i) {
        clock.tick();
        director.drawScene();
    }
    ASSERT_EQ(shown.size(), 2u) << "once, when the fade is over";
    EXPECT_FALSE(oldSprite->getTexture()->isLoaded()) << "the old scene's picture is freed";
    EXPECT_TRUE(newSprite->getTexture()->isLoaded());

    // The old picture comes back, decoded again, when it shows again.
    oldSprite->removeFromParent();
    oldSprite->setPosition(50, 50);
    second->addChild(oldSprite);
    Image img = frame();
    EXPECT_TRUE(oldSprite->getTexture()->isLoaded());
    EXPECT_LT(diff(at(img, 50, 50), {200, 0, 0, 255}), 6);
    EXPECT_LT(diff(at(img, 100, 100), {0, 0, 200, 255}), 6);
}

TEST_F(DrawingCostTest, PicturesDecodedAheadOnWorkersDrawTheSameAndAreFreedWhenNeverShown) {
    useSdl();
    writePicture(path("ahead.png"), 40, 40, [](int x, int y) {
        return Color4B(static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 6), 90, 255);
    });
    writeSolid(path("never.png"), 64, 64, {9, 9, 9, 255});
    auto plain = Sprite::create("ahead.png");
    plain->setPosition(100, 100);
    scene()->addChild(plain);
    const Image reference = frame();

    // The same picture again, this time decoded ahead of its first draw.
    TextureCache::getInstance().removeAll();
    plain->removeFromParent();
    auto ahead = Sprite::create("ahead.png");
    ahead->setPosition(100, 100);
    scene()->addChild(ahead);
    auto never = Sprite::create("never.png"); // decoded ahead, then dropped unseen
    TextureCache::getInstance().prefetchPending();
    EXPECT_FALSE(ahead->getTexture()->isLoaded());
    const Image drawn = frame();
    EXPECT_TRUE(ahead->getTexture()->isLoaded());
    EXPECT_EQ(drawn.pixels, reference.pixels);
    never.reset();
    TextureCache::getInstance().removeAll(); // its decoded pixels go with it (the leak check sees them)
}

} // namespace
} // namespace gfxtest

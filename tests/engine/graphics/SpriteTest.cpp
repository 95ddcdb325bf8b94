// Sprites from files and atlas frames: sizes on both backends, missing
// pictures, how a sprite is drawn (tint, rotation, opacity, flips), frame
// animations, and textures outliving their drawing device.

#include "GraphicsSupport.h"

#include "engine/graphics/Animate.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteFrameCache.h"

#include <vector>

using namespace engine;
using namespace gfxtest;

namespace {

// The files are written anew before each test, because gtest builds a new fixture and calls SetUp
// for every TEST_F. A test may therefore change or unload what it likes without upsetting the next
// one.
class SpriteTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // 40 × 20: left half white, right half green.
        writePicture(path("Half.png"), 40, 20, [](int x, int) {
            // Columns 0 to 19 are white and 20 to 39 green. With the anchor at the middle the seam
            // lies on the sprite's position, so pixels probed on either side of that position tell
            // the halves apart.
            return x < 20 ? Color4B(255, 255, 255) : Color4B(0, 255, 0);
        });
        // An atlas of two 16 × 8 frames and one 10 × 30 frame.
        writeSolid(path("Atlas.png"), 64, 64, {200, 50, 50});
        // The rectangles do not overlap and lie inside the 64 × 64 picture: Tall.png covers y 10
        // to 39. Since the atlas has one colour, tests tell the frames apart by name, size and
        // origin, not by pixels.
        writeText(path("Atlas.plist"), R"({"texture": "Atlas.png", "frames": {
            "A.png": {"x": 0, "y": 0, "w": 16, "h": 8},
            "B.png": {"x": 16, "y": 0, "w": 16, "h": 8},
            "Tall.png": {"x": 0, "y": 10, "w": 10, "h": 30}}})");
    }
};

// Sizes are the picture's pixels divided by the content scale: Half.png at scale 2 gives 40 / 2 by
// 20 / 2, so 20 × 10. The headless pass matters because layout must come out the same where
// nothing is drawn.
TEST_F(SpriteTest, ContentSizeIsPixelsOverContentScaleOnBothBackends) {
    struct Case {
        const char* name;
        bool frame;
        float scale;
        Size expected;
    };
    const std::vector<Case> cases = {
        {"Half.png", false, 1, {40, 20}},
        {"Half.png", false, 2, {20, 10}},
        {"Tall.png", true, 1, {10, 30}},
        {"Tall.png", true, 2, {5, 15}},
    };
    for (bool sdl : {false, true}) {
        if (sdl) useSdl(); else useHeadless();
        // Frames loaded under the previous backend are dropped first, so the sprites below are
        // built from an atlas loaded under the current one.
        SpriteFrameCache::getInstance().removeAll();
        ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("Atlas.plist"));
        for (const Case& c : cases) {
            // The scale has to be in place before the sprite is created, since the size is read
            // straight afterwards.
            Director::getInstance().setContentScaleFactor(c.scale);
            auto s = c.frame ? Sprite::createWithSpriteFrameName(c.name) : Sprite::create(c.name);
            EXPECT_EQ(s->getContentSize(), c.expected) << c.name << " scale " << c.scale << (sdl ? " sdl" : " headless");
            EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
            EXPECT_TRUE(s->hasPicture());
        }
    }
}

// Creation with an unknown name still returns a sprite, so callers need no null check, but they
// have to ask hasPicture() to learn that it is empty.
TEST_F(SpriteTest, MissingPictureGivesAnEmptySpriteThatCanStillBeFilled) {
    useSdl();
    auto s = Sprite::create("Nowhere.png");
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->hasPicture());
    EXPECT_EQ(s->getContentSize(), Size());
    auto f = Sprite::createWithSpriteFrameName("NoSuchFrame.png");
    EXPECT_FALSE(f->hasPicture());
    scene()->addChild(s);
    scene()->addChild(f);
    Image img = frame(); // drawing empty sprites is fine
    // A failed change answers false and must not block a later one: the same sprite takes Half.png
    // on the next line and gets its size.
    EXPECT_FALSE(s->setSpriteFrame("NoSuchFrame.png"));
    EXPECT_TRUE(s->setTexture("Half.png"));
    EXPECT_EQ(s->getContentSize(), Size(40, 20));
    // The name getter also reports a picture that came from a file, not just an atlas frame.
    EXPECT_EQ(s->getSpriteFrameName(), "Half.png");
}

// Half.png exists only as a file and A.png only as a frame, so each is asked for through the
// other's creator. The sizes show which source answered: 16 × 8 is the frame, where the whole
// atlas would give 64 × 64.
TEST_F(SpriteTest, FileAndFrameNamesFallBackToEachOther) {
    ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("Atlas.plist"));
    auto fromFrameName = Sprite::createWithSpriteFrameName("Half.png"); // only a file
    EXPECT_EQ(fromFrameName->getContentSize(), Size(40, 20));
    auto fromFileName = Sprite::create("A.png"); // only a frame
    EXPECT_EQ(fromFileName->getContentSize(), Size(16, 8));
    EXPECT_EQ(fromFileName->getTextureRect().origin, Vec2(0, 0));
    fromFileName->setSpriteFrame("Tall.png");
    EXPECT_EQ(fromFileName->getContentSize(), Size(10, 30));
    EXPECT_EQ(fromFileName->getSpriteFrameName(), "Tall.png");
}

// Unturned, the sprite would cover x 80 to 120 and y 90 to 110. Turned by 90 degrees about its
// centre it covers x 90 to 110 and y 80 to 120, with y growing upwards in the probes.
TEST_F(SpriteTest, DrawsTintedRotatedAndHalfTransparentWhereItShould) {
    useSdl();
    auto s = Sprite::create("Half.png");
    s->setPosition(100, 100);
    s->setRotation(90); // clockwise: the left (white) half ends up on top
    s->setColor({255, 255, 128});
    // Opacity 128 of 255 over black roughly halves each channel: white times the tint is 255, 255,
    // 128 and ends near 128, 128, 64. The tolerance of 12 leaves room for rounding and blending.
    s->setOpacity(128);
    scene()->addChild(s);
    Image img = frame();
    // White × tint at half opacity over black, above the centre.
    EXPECT_LT(diff(at(img, 100, 110), {128, 128, 64}), 12);
    // Green × tint below it.
    EXPECT_LT(diff(at(img, 100, 90), {0, 128, 0}), 12);
    // Turned, the picture is 20 wide and 40 high: nothing to its right.
    EXPECT_LT(diff(at(img, 115, 100), {0, 0, 0}), 4);
    // Just below the top edge at y 120. An unturned sprite would end at y 110, so this probe also
    // proves the new height.
    EXPECT_LT(diff(at(img, 100, 117), {128, 128, 64}), 12);
}

// The probes at x 88 and 112 lie 12 on either side of the centre, well inside the sprite's x 80 to
// 120 and clear of the seam. A flip has to swap the two colours without moving the picture.
TEST_F(SpriteTest, FlipsMirrorThePicture) {
    useSdl();
    struct Case {
        bool flipX;
        Color4B left, right;
    };
    for (const Case& c : {Case{false, {255, 255, 255}, {0, 255, 0}}, Case{true, {0, 255, 0}, {255, 255, 255}}}) {
        auto s = Sprite::create("Half.png");
        s->setPosition(100, 100);
        s->setFlippedX(c.flipX);
        // The previous case's sprite sits at the same place, so it has to go before the next one
        // is drawn.
        scene()->removeAllChildren();
        scene()->addChild(s);
        Image img = frame();
        EXPECT_LT(diff(at(img, 88, 100), c.left), 12) << "flipX " << c.flipX;
        EXPECT_LT(diff(at(img, 112, 100), c.right), 12) << "flipX " << c.flipX;
    }
}

// A file that is not an atlas, or whose picture is missing, fails as a whole, while a bad frame is
// dropped and the rest still loads.
TEST_F(SpriteTest, AtlasFilesAreCheckedAndUnloaded) {
    struct Case {
        const char* name;
        const char* text;
        bool loads;
        size_t frames;
    };
    // Nested deeper than the JSON reader's stack limit: not an atlas, no abort.
    const std::string deep = "{\"texture\": \"Atlas.png\", \"frames\": " + std::string(5000, '[') +
                             std::string(5000, ']') + "}";
    // Entries hold bare pointers, so deep must outlive this list. In BadRects.plist, Out.png
    // reaches x 60 + 16 = 76, beyond the 64 wide picture, whereas Ok.png ends exactly on the edge
    // and counts as inside.
    const std::vector<Case> cases = {
        {"Good.plist", R"({"texture": "Atlas.png", "frames": {"G.png": {"x": 1, "y": 2, "w": 3, "h": 4}}})", true, 1},
        {"Deep.plist", deep.c_str(), false, 0},
        {"NotJson.plist", "<plist>nope</plist>", false, 0},
        {"NoFrames.plist", R"({"texture": "Atlas.png"})", false, 0},
        {"NoPicture.plist", R"({"texture": "Missing.png", "frames": {}})", false, 0},
        // Frames outside the picture, of no size or with text fields are skipped.
        {"BadRects.plist",
         R"({"texture": "Atlas.png", "frames": {"Out.png": {"x": 60, "y": 0, "w": 16, "h": 8},
            "Empty.png": {"x": 0, "y": 0, "w": 0, "h": 8}, "Text.png": {"x": "a", "y": 0, "w": 1, "h": 1},
            "Ok.png": {"x": 0, "y": 0, "w": 64, "h": 64}}})",
         true, 1},
    };
    auto& cache = SpriteFrameCache::getInstance();
    for (const Case& c : cases) {
        // Emptied for every case, so frameCount() below counts the frames of this one file.
        cache.removeAll();
        writeText(path(c.name), c.text);
        EXPECT_EQ(cache.addSpriteFramesWithFile(c.name), c.loads) << c.name;
        EXPECT_EQ(cache.frameCount(), c.frames) << c.name;
    }
    EXPECT_FALSE(cache.addSpriteFramesWithFile("Absent.plist"));

    cache.removeAll();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("Atlas.plist"));
    // The pointer refers to a frame in the cache, so it is read before the atlas is removed and
    // not after.
    const SpriteFrame* b = cache.getFrame("B.png");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->rect.origin, Vec2(16, 0));
    cache.removeSpriteFramesFromFile("Atlas.plist");
    EXPECT_FALSE(cache.hasFrame("B.png"));
    EXPECT_FALSE(cache.isAtlasLoaded("Atlas.plist"));
}

// The last frame differs from the starting one, which lets the end of the run show whether the old
// frame was put back: without restore Tall.png stays, with restore A.png returns.
TEST_F(SpriteTest, AnimationShowsFramesByElapsedTime) {
    ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("Atlas.plist"));
    auto& clock = Director::getInstance().getScheduler();
    struct Case {
        bool restore;
        const char* atEnd;
    };
    for (const Case& c : {Case{false, "Tall.png"}, Case{true, "A.png"}}) {
        auto s = Sprite::createWithSpriteFrameName("A.png");
        scene()->addChild(s);
        auto anim = Animate::create({"B.png", "A.png", "Tall.png"}, 0.1, c.restore);
        // Three frames of 0.1 s each. The tolerance is there because 0.1 has no exact binary form.
        EXPECT_NEAR(anim->getDuration(), 0.3, 1e-9);
        s->runAction(anim);
        // One tick is enough to show the first frame; it does not wait for the first 0.1 s to
        // pass.
        clock.tick();
        EXPECT_EQ(s->getSpriteFrameName(), "B.png");
        clock.runFor(0.1);
        EXPECT_EQ(s->getSpriteFrameName(), "A.png");
        EXPECT_TRUE(clock.runUntilIdle(5)); // a jump to the end, as fast-forward does
        EXPECT_EQ(s->getSpriteFrameName(), c.atEnd) << "restore " << c.restore;
        EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
    }
    // Stopping a restoring animation midway puts the old frame back.
    auto s = Sprite::createWithSpriteFrameName("Tall.png");
    scene()->addChild(s);
    // Frames last 0.5 s here, so after one tick the animation is still on its first frame and
    // stopping it is a true interruption.
    s->runAction(Animate::create({"A.png", "B.png"}, 0.5, true));
    clock.tick();
    EXPECT_EQ(s->getSpriteFrameName(), "A.png");
    s->stopAllActions();
    EXPECT_EQ(s->getSpriteFrameName(), "Tall.png");
    // The size has to follow the frame back as well, from the 16 × 8 of A.png.
    EXPECT_EQ(s->getContentSize(), Size(10, 30));
}

TEST_F(SpriteTest, SpritesSurviveTheirDrawingDeviceAndDrawOnTheNextOne) {
    ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("Atlas.plist"));
    useSdl();
    auto file = Sprite::create("Half.png");
    auto frameSprite = Sprite::createWithSpriteFrameName("Tall.png");
    file->setPosition(100, 100);
    frameSprite->setPosition(20, 20);
    scene()->addChild(file);
    scene()->addChild(frameSprite);
    // Drawn once with SDL before the switch, so the sprites have already been used on the device
    // that is about to go.
    frame();
    useHeadless(); // the SDL renderer and its textures are gone
    EXPECT_EQ(file->getContentSize(), Size(40, 20));
    // The same sprites must also pass through a headless draw without harm, between the two SDL
    // devices.
    Director::getInstance().drawScene();
    useSdl();
    Image img = frame();
    // x 90 lies in the white left half, which spans 80 to 100. The second probe is the centre of
    // Tall.png, so both a file and an atlas frame are shown to draw again.
    EXPECT_LT(diff(at(img, 90, 100), {255, 255, 255}), 12);
    EXPECT_LT(diff(at(img, 20, 20), {200, 50, 50}), 12);
}

} // namespace

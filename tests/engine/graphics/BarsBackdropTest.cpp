// A frame wider than the design shows the scene between bars: the bars
// show the scene's backdrop (veiled), never plain black, and only while the
// node that set it is on screen.

#include "GraphicsSupport.h"

#include "engine/graphics/Sprite.h"

namespace gfxtest {
namespace {

class BarsBackdropTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        writeSolid(path("sky.png"), 16, 16, {40, 200, 120, 255});
        writeSolid(path("stage.png"), 16, 16, {250, 250, 250, 255});
        // Twice as wide as the design: bars of kW / 2 each side.
        useSdl([](BackendConfig& c) { c.width = 2 * kW; });
        Director& d = Director::getInstance();
        d.setDesignResolutionSize(kW, kH);
        auto stage = Sprite::create("stage.png");
        stage->setAnchorPoint({0, 0});
        stage->setScale(kW / 16.0f);
        scene()->addChild(stage);
        owner = stage;
    }
    NodePtr owner;
};

TEST_F(BarsBackdropTest, TheBarsShowTheVeiledBackdropWhileItsOwnerIsOnScreen) {
    Director& d = Director::getInstance();
    Image plain = frame();
    ASSERT_EQ(plain.width, 2 * kW);
    EXPECT_EQ(diff(plain.at(10, kH / 2), {0, 0, 0, 255}), 0) << "no backdrop: plain bars";

    d.setBarsBackdrop(owner, Sprite::create("sky.png"), 128);
    const Image withSky = frame();
    // Left bar, right bar: the sky at about half its brightness.
    for (int x : {10, 2 * kW - 10}) {
        SCOPED_TRACE(x);
        EXPECT_LE(diff(withSky.at(x, 5), {20, 100, 60, 255}), 6);
        EXPECT_LE(diff(withSky.at(x, kH - 5), {20, 100, 60, 255}), 6);
    }
    // The scene itself is untouched.
    EXPECT_EQ(diff(withSky.at(kW, kH / 2), {250, 250, 250, 255}), 0);

    owner->removeFromParent();
    const Image gone = frame();
    EXPECT_EQ(diff(gone.at(10, kH / 2), {0, 0, 0, 255}), 0) << "its owner left the screen: plain bars again";
}

} // namespace
} // namespace gfxtest

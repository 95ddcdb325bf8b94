// The board as drawn by the SDL backend offscreen: pieces, floors and
// holes in their cells, the 9 x 9 block centred on the screen.

#include "BoardTestKit.h"

#include "engine/render/Image.h"

#include <unistd.h> // getpid: CTest runs the cases side by side

using kit::BoardTest;
using kit::put;

class BoardPictureTest : public BoardTest {};

TEST_F(BoardPictureTest, TheBoardIsDrawnCentredWithItsCells) {
    // The atlases and the drawing backend may be absent on a machine, so the test is skipped then
    // and does not fail.
    if (!engine::Resources::exists("BoardOrbs.plist")) GTEST_SKIP() << "the resources have not been generated";
    engine::BackendConfig config;
    config.offscreen = true;
    // The picture is saved after drawScene has returned, so the frame has to be kept until then.
    config.keepLastFrame = true;
    std::string why;
    auto backend = engine::createSdlBackend(config, why);
    if (!backend) GTEST_SKIP() << "no drawing backend: " << why;
    engine::Director& director = engine::Director::getInstance();
    director.setBackend(std::move(backend));
    // Black is what the checks below take for empty, so the background must be plain black.
    director.setBackgroundColor({0, 0, 0, 255});
    for (const char* atlas : {"BoardOrbs.plist", "Characters1.plist", "Characters2.plist"})
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(atlas);

    // One hole, and a wall, a frozen piece and a cocoon, which are each drawn differently from a
    // plain piece.
    auto rows = kit::movableRows();
    put(rows, 4, 4, "0");
    put(rows, 2, 2, "X3");
    put(rows, 6, 6, "I2");
    put(rows, 2, 6, "K");
    Board& b = make(1, rows);
    director.stepFrame();
    director.drawScene();
    const std::string path = testing::TempDir() + "/board-picture-" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(director.getBackend()->saveScreenshot(path));
    engine::Image shot;
    ASSERT_TRUE(engine::loadImage(path, shot));
    // With this size one point is one pixel, and the fixed coordinates below hold.
    ASSERT_EQ(shot.width, 768);
    ASSERT_EQ(shot.height, 1024);

    // All three channels must be nearly zero; a single brighter one counts as something drawn.
    auto dark = [&shot](int x, int y) {
        const uint8_t* p = shot.at(x, y);
        return p[0] < 8 && p[1] < 8 && p[2] < 8;
    };
    // The world's y runs up from the bottom and the picture's rows run down from the top, hence
    // 1024 - y: a height of 1000 is row 24.
    auto atCell = [&](int x, int y) {
        engine::Vec2 world = b.cellScreenPosition(x, y);
        return std::pair<int, int>(static_cast<int>(world.x), 1024 - static_cast<int>(world.y));
    };
    // The four corners, the three unusual pieces and one plain cell beside the hole.
    for (auto [x, y] : {std::pair{0, 0}, {8, 0}, {0, 8}, {8, 8}, {2, 2}, {6, 6}, {2, 6}, {3, 4}}) {
        auto [px, py] = atCell(x, y);
        EXPECT_FALSE(dark(px, py)) << "cell " << x << "," << y << " at " << px << "," << py;
    }
    auto [hx, hy] = atCell(4, 4);
    EXPECT_TRUE(dark(hx, hy)) << "a hole shows nothing";
    // Nothing outside the 9 x 9 block: 42 points free on each side.
    for (int y : {300, 500, 700}) {
        // The left margin covers columns 0 to 41 and the right one 726 to 767, so 20 and 747 lie
        // about in their middle.
        EXPECT_TRUE(dark(20, y));
        EXPECT_TRUE(dark(747, y));
    }
    // Column 384 is the middle of the picture, so these two points look straight above and below
    // the block.
    EXPECT_TRUE(dark(384, 150));
    EXPECT_TRUE(dark(384, 880));
}

// Building the board of a level: the layout in place, no ready-made match,
// at least one move, counters equal to their totals, the board centred.

#include "BoardTestKit.h"

#include "engine/core/Layer.h"
#include "engine/render/Renderer.h"

#include <fstream>
#include <unistd.h> // getpid: CTest runs the cases side by side

using kit::BoardTest;

namespace {

// The layout starts at index 27 of the level's numbers, nine to a row: cell (4, 4) is 27 + 36 + 4
// = 67 and the last cell is 107. There is no range check, so x and y must be 0 to 8.
int code(const Board& b, int x, int y) { return b.levelDesign[static_cast<size_t>(27 + 9 * y + x)]; }

// Writes a one-level table (level 50) with the given layout rows.
std::string writeLevel(const std::string& header, const std::vector<std::string>& layout) {
    // Each call in a process writes the same path again, so a table has to be loaded before the
    // next one is written.
    std::string path = testing::TempDir() + "/construction-levels-" + std::to_string(getpid()) + ".txt";
    std::ofstream out(path);
    // The potions line is left out here: it comes in through the header, which must end with a
    // line break or the layout line would run into it.
    out << "level 50\nlimit: 20 moves\ntarget: 100\nmission: 1\ncolours: 6\nenemy-life: 3 4 5\n"
           "potion-spacing: 15\nbombs: -1 2 2\norder-quantity: -1 -1 -1\norder-kind: -1 -1 -1\n"
           "order-colour: -1 -1 -1\n"
        << header << "layout:\n";
    for (const auto& row : layout) out << row << "\n";
    out << "end\n";
    // The stream closes as the function returns, so the caller gets the path of a finished file.
    return path;
}

} // namespace

class ConstructionTest : public BoardTest {
protected:
    // The order matters: the seed is set before anything is drawn, and the level is chosen before
    // its moves and time are read for the host. The new board replaces the fixture's previous one,
    // so a reference from an earlier call must not be used afterwards.
    Board& build(int level, uint64_t seed) {
        engine::Random::seed(seed);
        LevelDesign::setCurrentLevel(level);
        host.setSessionValues(0, LevelDesign::getMaxMoves(), static_cast<float>(LevelDesign::getTime()));
        board = Board::create(host);
        return *board;
    }
};

TEST_F(ConstructionTest, EveryLevelStartsWithoutAMatchAndWithAMove) {
    for (int level : {1, 2, 3, 6, 12, 14, 15, 91, 106, 109, 114, 10001, 10020, 0, 121}) {
        // The pieces are drawn at random, so one seed could pass by luck; fifteen levels with four
        // seeds give 60 boards.
        for (uint64_t seed : {1u, 2u, 3u, 4u}) {
            SCOPED_TRACE("level " + std::to_string(level) + " seed " + std::to_string(seed));
            Board& b = build(level, seed);
            EXPECT_EQ(kit::cellsInRuns(b), 0);
            Board::Move m;
            EXPECT_TRUE(b.findPossibleMove(m));
            EXPECT_FALSE(b.setupMode);
            EXPECT_FALSE(b.locked);
            EXPECT_EQ(b.destroyedSincePotion, 0);
            // Any recolouring done while building must not leave pieces counted towards the first
            // move.
            EXPECT_EQ(b.orbsCount, 0);
            // Counted afresh from the layout's codes, then compared with the counters the board
            // keeps itself.
            int webs = 0, ice = 0, enemies = 0;
            for (int x = 0; x < 9; ++x)
                for (int y = 0; y < 9; ++y) {
                    const Orb& o = b.orbAt(x, y);
                    int c = code(b, x, y);
                    EXPECT_FALSE(o.markedToDelete);
                    EXPECT_TRUE(o.transformable);
                    // Codes 10 and 11 are frozen and webbed at once but count as webs only; ice is
                    // code 9 alone.
                    webs += c == 2 || c == 3 || c == 4 || c == 10 || c == 11;
                    ice += c == 9;
                    enemies += c >= 12 && c <= 14;
                    // The layout's kinds stand where it puts them.
                    if (c == 0) {
                        EXPECT_EQ(o.type, OrbType::Hole);
                    }
                    if (c == 4) {
                        EXPECT_EQ(o.webState, WebState::Cocoon);
                    }
                    if (c == 9 || c == 10 || c == 11) {
                        EXPECT_TRUE(o.frozen);
                    }
                    if (c == 10 || c == 11) {
                        // Code 10 gives web state 2 and code 11 gives 3.
                        EXPECT_EQ(o.webState, c - 8);
                    }
                    if (c >= 12 && c <= 14) {
                        // Relies on the three enemy types having consecutive values in the order
                        // of their codes, with 12 as the frog.
                        EXPECT_EQ(o.type, OrbType::Frog + c - 12);
                    }
                    if (c >= 15 && c <= 19) {
                        // The five walls are consecutive too: 15 is Wall1 and 19 is Wall5.
                        EXPECT_EQ(o.type, OrbType::Wall1 + c - 15);
                    }
                    if (c == 20) {
                        EXPECT_EQ(o.type, OrbType::TimeBomb);
                        // The countdown is drawn between the level's own limits, both included.
                        EXPECT_GE(o.bombCountdown, b.levelDesign[13]);
                        EXPECT_LE(o.bombCountdown, b.levelDesign[14]);
                    }
                    if (c == 1) {
                        EXPECT_EQ(o.type, OrbType::Normal);
                    }
                    // Wider than the check for code 1: other layout codes may also end up as
                    // normal pieces, and those need a valid colour too.
                    if (o.type == OrbType::Normal) {
                        EXPECT_TRUE(o.color >= 1 && o.color <= b.colorCount());
                    }
                }
            EXPECT_EQ(b.websLeft, webs);
            EXPECT_EQ(b.iceLeft, ice);
            EXPECT_EQ(b.enemiesLeft, enemies);
            EXPECT_EQ(b.websTotal, b.websLeft);
            EXPECT_EQ(b.iceTotal, b.iceLeft);
            EXPECT_EQ(b.enemiesTotal, b.enemiesLeft);
            // The counters per kind have to add up to the common one, or a level could end too
            // early or never.
            EXPECT_EQ(b.frogsLeft + b.spidersLeft + b.penguinsLeft, b.enemiesLeft);
            EXPECT_TRUE(host.sounds().empty()) << "building plays no sound";
            EXPECT_EQ(host.score(), 0) << "building scores nothing";
        }
    }
}

TEST_F(ConstructionTest, TheSameSeedBuildsTheSameBoard) {
    // Packs colour and type into one number per cell. The values are copied out, so they outlive
    // the board, which the next build replaces.
    auto cells = [](const Board& b) {
        std::vector<int> v;
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) v.push_back(b.orbAt(x, y).color * 100 + b.orbAt(x, y).type);
        return v;
    };
    auto first = cells(build(14, 9));
    auto again = cells(build(14, 9));
    auto other = cells(build(14, 10));
    EXPECT_EQ(first, again);
    // Shows that the seed really has an effect; a board that ignored it would pass the check
    // above.
    EXPECT_NE(first, other);
}

TEST_F(ConstructionTest, LayoutPotionsTakeKindsThatHavePotionsLeft) {
    std::vector<std::string> layout(9, "1 1 1 1 1 1 1 1 1");
    // Three potion cells against a stock of two of kind 0, none of kind 1 and an unused third
    // kind.
    layout[0] = "5 5 5 1 1 1 1 1 1";
    LevelDesign::loadTable(writeLevel("potions: 2 0 -9\n", layout));
    Board& b = build(50, 3);
    // Placing a potion takes it from those still to create, 2 to 0, but not from those left, which
    // go down only on collection. The -9 stays untouched.
    EXPECT_EQ(b.potionsToCreate, (std::array<int, 3>{0, 0, -9}));
    EXPECT_EQ(b.potionsLeft, (std::array<int, 3>{2, 0, -9}));
    int potions = 0;
    for (int x = 0; x < 3; ++x) {
        const Orb& o = b.orbAt(x, 0);
        if (o.type == OrbType::Potion) {
            ++potions;
            EXPECT_EQ(o.potionKind, 0);
        } else {
            EXPECT_EQ(o.type, OrbType::Normal) << "a potion cell beyond the potions stays a plain piece";
        }
    }
    // Which of the three cells stays plain is not fixed, only that there is exactly one.
    EXPECT_EQ(potions, 2);
}

TEST_F(ConstructionTest, FrozenWebCellsCountAsWebsNotIce) {
    std::vector<std::string> layout(9, "1 1 1 1 1 1 1 1 1");
    layout[4] = "9 10 11 1 1 1 1 1 1";
    LevelDesign::loadTable(writeLevel("potions: -9 -9 -9\n", layout));
    Board& b = build(50, 3);
    // One cell of each code: if frozen webs also counted as ice, this would be 3.
    EXPECT_EQ(b.iceLeft, 1);
    EXPECT_EQ(b.websLeft, 2);
}

TEST_F(ConstructionTest, AStingyLayoutStillEndsWithAMove) {
    // Eight free cells: the recolouring has to find a move among them.
    std::vector<std::string> layout(9, "19 19 19 19 19 19 19 19 19");
    // The free cells form a block of four columns and two rows at the bottom, walled in above and
    // to the right.
    layout[8] = "1 1 1 1 19 19 19 19 19";
    layout[7] = "1 1 1 1 19 19 19 19 19";
    LevelDesign::loadTable(writeLevel("potions: -9 -9 -9\n", layout));
    Board& b = build(50, 5);
    Board::Move m;
    EXPECT_TRUE(b.findPossibleMove(m));
    // Both must hold together: recolouring for a move must not create a run that is already
    // complete.
    EXPECT_EQ(kit::cellsInRuns(b), 0);
}

TEST_F(ConstructionTest, ALayoutThatCanNeverMoveStillGetsABoard) {
    std::vector<std::string> layout(9, "19 19 19 19 19 19 19 19 19");
    // The two free cells lie in opposite corners, so no swap can ever exist. The search for a move
    // has to give up rather than loop for ever.
    layout[8] = "1 19 19 19 19 19 19 19 1";
    LevelDesign::loadTable(writeLevel("potions: -9 -9 -9\n", layout));
    Board& b = build(50, 5);
    EXPECT_EQ(b.orbAt(0, 8).type, OrbType::Normal);
    EXPECT_FALSE(b.orbAt(0, 8).markedToDelete);
    // The walls stay as the layout put them, even though they are what prevents a move.
    EXPECT_EQ(b.orbAt(4, 4).type, OrbType::Wall5);
}

namespace {
// Draws nothing; keeps the clips asked for, in world points.
class ClipRecorder : public engine::Renderer {
public:
    void clear(engine::Color4B) override {}
    void fillQuad(const engine::Vec2*, const engine::Color4B*) override {}
    void drawTexture(engine::Texture&, const engine::Rect&, const engine::Vec2*, engine::Color4B, bool) override {}
    void pushClip(const engine::Rect& r) override { clips.push_back(r); }
    // Counted so the test can check that each clip pushed is also taken off again.
    void popClip() override { ++pops; }
    std::vector<engine::Rect> clips;
    int pops = 0;
};
} // namespace

TEST_F(ConstructionTest, ThePiecesShowOnlyInsideTheBoardsCells) {
    // Set before the build, because the board's position is worked out from the screen size.
    engine::Director::getInstance().setFrameSize({768, 1024});
    Board& b = build(1, 1);
    ClipRecorder r;
    // With the identity transform the recorded rectangle is directly in world points.
    b.orbLayer()->visit(r, engine::Affine::identity(), 255, engine::Color3B::white());
    ASSERT_EQ(r.clips.size(), 1u);
    EXPECT_EQ(r.pops, 1);
    // Cells 76 points wide, cell (0, 0) centred at (80, 816): 9 x 9 cells from (42, 170).
    EXPECT_NEAR(r.clips[0].minX(), 42, 0.01);
    // The bottom edge is half a cell below the centre of row 8: 816 - 8 * 76 - 38 = 170.
    EXPECT_NEAR(r.clips[0].minY(), 170, 0.01);
    EXPECT_NEAR(r.clips[0].size.width, 684, 0.01);
    EXPECT_NEAR(r.clips[0].size.height, 684, 0.01);
    // It moves with the board (sliding out at the end of a level).
    b.orbLayer()->setPosition(b.orbLayer()->getPosition() + engine::Vec2{-300, 0});
    // Only the clips are cleared; the count of pops runs on and is not checked again.
    r.clips.clear();
    b.orbLayer()->visit(r, engine::Affine::identity(), 255, engine::Color3B::white());
    ASSERT_EQ(r.clips.size(), 1u);
    // The left edge moves with the layer: 42 - 300 = -258.
    EXPECT_NEAR(r.clips[0].minX(), -258, 0.01);
}

TEST_F(ConstructionTest, TheBoardIsCentredOnTheScreen) {
    struct Case {
        float height;
        float x, y;
    };
    // cellSize 76: x = (768 - 684) / 2 + 38, y = h - 38 - (h - 684) / 2.
    for (const Case& c : {Case{1024, 80, 816}, Case{1366, 80, 987}}) {
        // Only the height varies, so x stays at 42 + 38 = 80. A height of 1024 gives y = 1024 - 38
        // - 170 = 816, and 1366 gives 1366 - 38 - 341 = 987.
        engine::Director::getInstance().setFrameSize({768, c.height});
        Board& b = build(1, 1);
        EXPECT_EQ(b.cellSize, 76);
        EXPECT_EQ(b.orbLayer()->getPosition(), engine::Vec2(c.x, c.y));
        EXPECT_EQ(b.boardLayer()->getPosition(), b.orbLayer()->getPosition());
        // Rows count downwards while the screen's y grows upwards, hence the minus. At 1024 the
        // middle cell lands on (384, 512), the exact centre of the screen.
        EXPECT_EQ(b.cellScreenPosition(4, 4), engine::Vec2(c.x + 4 * 76, c.y - 4 * 76));
        EXPECT_EQ(b.orbLayer()->getTag(), Board::kOrbLayerTag);
        EXPECT_EQ(b.orbLayer()->getParent(), scene.get());
        EXPECT_EQ(b.boardLayer()->getLocalZOrder(), -3);
    }
}

// What may be played on a board at rest, and look-ahead copies: a copy
// plays a move by the board's own rules on its own clock and random
// stream, and leaves the real board and the game's random source alone.

#include "BoardTestKit.h"

#include "game/board/SpecialCombos.h"
#include "game/board/ValueBoardHost.h"

namespace {

using kit::BoardTest;

class LookAheadTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        SpecialCombos::install();
    }
    void TearDown() override {
        BoardEffects::install(nullptr);
        BoardTest::TearDown();
    }

    // The board level construction builds, values only.
    Board& build(int level, uint64_t seed) {
        board.reset();
        engine::Random::seed(seed);
        LevelDesign::setCurrentLevel(level);
        host.setSessionValues(0, LevelDesign::getMaxMoves(), float(LevelDesign::getTime()));
        Board::Options o;
        o.pictures = false;
        board = Board::create(host, o);
        return *board;
    }
};

// A swap the board calls legal is one it takes and does not undo, and the
// other way round, on boards with holes, webs, cocoons, potions, enemies,
// ice, walls and orders.
TEST_F(LookAheadTest, LegalSwapsAreTheOnesTheBoardKeeps) {
    for (int level : {1, 5, 9, 14, 26, 31, 41, 106}) {
        for (uint64_t seed : {1u, 2u}) {
            SCOPED_TRACE("level " + std::to_string(level) + ", seed " + std::to_string(seed));
            const BoardSnapshot snapshot = BoardSnapshot::capture(build(level, seed), seed);
            int legal = 0;
            for (int x = 0; x < Board::kSize; ++x) {
                for (int y = 0; y < Board::kSize; ++y) {
                    for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                        if (!Board::onBoard(x + dx, y + dy)) continue;
                        // Bats are set free by a touch, never swapped; a touch
                        // never picks a hole (the board would swap one away).
                        const int a = board->orbAt(x, y).type, b = board->orbAt(x + dx, y + dy).type;
                        if (a == OrbType::Bat || b == OrbType::Bat || a == OrbType::Hole) continue;
                        const bool expected = board->isLegalSwap(x, y, dx, dy);
                        legal += expected;
                        RecordingBoardHost fresh;
                        Board::Options o;
                        o.pictures = false;
                        auto real = Board::createFromSnapshot(fresh, snapshot, o);
                        const bool taken = real->switchOrb({float(dx), float(dy)}, x, y);
                        clock().fastForwardFor(0.3);
                        EXPECT_EQ(taken && !real->lastSwapUndone, expected)
                            << "swap " << x << "," << y << " by " << dx << "," << dy;
                    }
                }
            }
            EXPECT_GT(legal, 0) << "a built board always has a move";
            EXPECT_EQ(board->legalSwaps().size(), static_cast<size_t>(legal));
        }
    }
}

// Every legal swap played out on copies: the real board keeps its values,
// the game's random source is exactly where it was (the copy cannot see
// or change what will really fall in), and the same stream plays the same.
TEST_F(LookAheadTest, CopiesPlayOnTheirOwnAndTheSameStreamPlaysTheSame) {
    for (int level : {14, 26, 48, 106}) {
        SCOPED_TRACE("level " + std::to_string(level));
        build(level, 5);
        const uint32_t expected[3] = {engine::Random::next(), engine::Random::next(), engine::Random::next()};
        build(level, 5);
        ValueBoardHost untouchedHost;
        const auto untouched = board->copyForLookAhead(untouchedHost, 0);
        const auto moves = board->legalSwaps();
        ASSERT_FALSE(moves.empty());
        int scored = 0;
        for (const auto& m : moves) {
            ValueBoardHost ha, hb;
            ha.setSessionValues(0, 20, -1);
            hb.setSessionValues(0, 20, -1);
            auto a = board->copyForLookAhead(ha, 11);
            auto b = board->copyForLookAhead(hb, 11);
            ASSERT_TRUE(a->switchOrb({float(m.dx), float(m.dy)}, m.x, m.y));
            ASSERT_TRUE(b->switchOrb({float(m.dx), float(m.dy)}, m.x, m.y));
            ASSERT_TRUE(a->settle());
            ASSERT_TRUE(b->settle());
            EXPECT_TRUE(a->sameValues(*b));
            EXPECT_EQ(ha.scoreValue, hb.scoreValue);
            EXPECT_FALSE(a->locked) << "the move ran to its end";
            EXPECT_EQ(ha.movesValue, 19) << "one move spent";
            scored += ha.scoreValue > 0;
        }
        EXPECT_EQ(scored, static_cast<int>(moves.size())) << "every legal swap scores";
        EXPECT_TRUE(board->sameValues(*untouched));
        for (uint32_t e : expected) EXPECT_EQ(engine::Random::next(), e);
    }
}

// Up to the first refill no random draw is made: a copy on its own clock
// reaches exactly the values of the board on the game's clock.
TEST_F(LookAheadTest, ACopysFirstPassIsTheBoardsFirstPass) {
    for (int level : {3, 26, 48}) {
        SCOPED_TRACE("level " + std::to_string(level));
        build(level, 9);
        ValueBoardHost copyHost;
        auto copy = board->copyForLookAhead(copyHost, 1);
        const auto moves = board->legalSwaps();
        ASSERT_FALSE(moves.empty());
        const auto& m = moves.front();
        board->stopBeforeRefill = copy->stopBeforeRefill = true;
        const int before = host.score();
        ASSERT_TRUE(board->switchOrb({float(m.dx), float(m.dy)}, m.x, m.y));
        ASSERT_TRUE(copy->switchOrb({float(m.dx), float(m.dy)}, m.x, m.y));
        ASSERT_TRUE(settle());
        ASSERT_TRUE(copy->settle());
        ASSERT_TRUE(board->stoppedBeforeRefill);
        for (int x = 0; x < Board::kSize; ++x)
            for (int y = 0; y < Board::kSize; ++y)
                EXPECT_TRUE(board->orbAt(x, y).values() == copy->orbAt(x, y).values()) << x << "," << y;
        EXPECT_EQ(copyHost.scoreValue, host.score() - before);
    }
}

} // namespace

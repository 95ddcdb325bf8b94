// What may be played on a board at rest, and look-ahead copies: a copy
// plays a move by the board's own rules on its own clock and random
// stream, and leaves the real board and the game's random source alone.

#include "BoardTestKit.h"

#include "game/board/SpecialCombos.h"
#include "game/board/PlayerAction.h"
#include "game/board/ValueBoardHost.h"

namespace {

using kit::BoardTest;

class LookAheadTest : public kit::GameEffectsTest {
protected:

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
            EXPECT_EQ(ha.values.score, hb.values.score);
            EXPECT_FALSE(a->locked) << "the move ran to its end";
            EXPECT_EQ(ha.values.movesLeft, 19) << "one move spent";
            scored += ha.values.score > 0;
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
        EXPECT_EQ(copyHost.values.score, host.score() - before);
    }
}

// The rules run on plain values alone: a copy plays every special piece,
// combination, enemy, bomb and booster to the end of its move without
// making a single node (no layer, sprite, particle or timer of the engine).
TEST_F(LookAheadTest, ACopyPlaysEveryKindOfMoveWithoutTheSceneGraph) {
    using kit::put;
    auto rows = kit::quietRows();
    put(rows, 1, 1, "F1");
    put(rows, 2, 1, "C1"); // fire and crystal ball
    put(rows, 4, 1, "B");
    put(rows, 5, 1, "B"); // two books: the black hole
    put(rows, 7, 1, "B");
    put(rows, 8, 1, "T"); // book and bat, with webs to clear
    put(rows, 1, 4, "C2");
    put(rows, 2, 4, "C3"); // two crystal balls
    put(rows, 4, 4, "F2");
    put(rows, 5, 4, "F3"); // two fires
    put(rows, 7, 4, "B");
    put(rows, 8, 4, "C4"); // book and crystal ball
    put(rows, 1, 7, "B");
    put(rows, 2, 7, "F5"); // book and fire
    put(rows, 4, 7, "B");  // a book and a plain piece at (5, 7)
    put(rows, 0, 8, "W3");
    put(rows, 3, 8, "V2");
    put(rows, 6, 8, "f3");
    put(rows, 7, 8, "s2");
    put(rows, 8, 8, "p2");
    put(rows, 6, 6, "b4:2");
    put(rows, 0, 6, "X2");
    Board& real = make(48, rows);
    const PlayerAction actions[] = {
        PlayerAction::swap(1, 1, 1, 0), PlayerAction::swap(4, 1, 1, 0), PlayerAction::swap(7, 1, 1, 0),
        PlayerAction::swap(1, 4, 1, 0), PlayerAction::swap(4, 4, 1, 0), PlayerAction::swap(7, 4, 1, 0),
        PlayerAction::swap(1, 7, 1, 0), PlayerAction::swap(4, 7, 1, 0), PlayerAction::broom(3, 5),
        PlayerAction::wizard(), PlayerAction::bat(8, 1),
        PlayerAction::wand({{3, 3}, {4, 3}, {5, 3}, {5, 2}, {4, 2}, {3, 2}, {2, 2}, {2, 3}}),
    };
    ValueBoardHost copyHost;
    std::unique_ptr<Board> copy;
    for (const PlayerAction& a : actions) {
        SCOPED_TRACE(a.text());
        copyHost = ValueBoardHost{};
        copyHost.setSessionValues(0, 20, -1);
        const uint64_t nodesBefore = engine::Node::madeCount();
        if (copy) copy->copyValuesFrom(real, 3);
        else copy = real.copyForLookAhead(copyHost, 3);
        ASSERT_TRUE(a.apply(*copy));
        ASSERT_TRUE(copy->settle());
        EXPECT_FALSE(copy->locked) << "the move ran to its end";
        EXPECT_GT(copyHost.values.score, 0);
        EXPECT_EQ(engine::Node::madeCount(), nodesBefore) << "no node was made";
    }
}

} // namespace

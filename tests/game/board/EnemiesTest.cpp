// Enemies: damage once per pass and defeat, the damage animation holding
// the cascade, the frog (eats first, gains a life, chases the nearest
// special piece by its list of directions), the spider (every third move,
// wraps the piece it pushes aside) and the penguin (freezes about one
// piece in three, never a bomb).

#include "EffectsTestKit.h"

#include <array>

using fx::EffectsTest;
using fx::Event;
using kit::put;
using kit::quietRows;

namespace {
// These number the four directions from 1 in clockwise order, so they can index the offset table
// in wallIn; 0 stands for no direction.
constexpr int dUp = 1, dRight = 2, dDown = 3, dLeft = 4;

// Walls all round (x, y) but on the given sides.
void wallIn(std::vector<std::string>& rows, int x, int y, std::initializer_list<int> openSides = {}) {
    // Row 0 is filler that lets dUp to dLeft index the table directly. Rows of the board count
    // downwards, so up is (0, -1).
    const int delta[5][2] = {{0, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (int d = dUp; d <= dLeft; ++d) {
        bool open = false;
        for (int o : openSides) open = open || o == d;
        // The four straight neighbours are walled and the diagonal ones keep their pieces. There
        // is no bounds check here, so pick a cell off the board's edge, such as (4, 4).
        if (!open) put(rows, x + delta[d][0], y + delta[d][1], "X5");
    }
}
} // namespace

class EnemiesTest : public EffectsTest {
protected:
    // Enemy moves in the order they were recorded. The pointers lead into host.events, so read
    // them before the board plays on or make() starts another recording.
    std::vector<const Event*> steps() const {
        std::vector<const Event*> out;
        for (const auto& e : host.events)
            if (e.kind == Event::EnemyStep) out.push_back(&e);
        return out;
    }
};

TEST_F(EnemiesTest, FrogDirectionsGoTowardTheTargetFirstAndAwayLast) {
    struct Case {
        const char* what;
        // Offsets are the frog's cell minus the target's: a target three columns to the right
        // gives dx = -3, and one above gives a positive dy.
        int dx, dy;
        bool flip;
        // The longer axis toward the target comes first and its opposite last. The shorter axis
        // fills the middle, its side toward the target first; when that offset is 0, flip decides
        // which side leads.
        std::array<int, 4> order;
    };
    const Case cases[] = {
        {"straight right, drawn one way", -3, 0, false, {dRight, dDown, dUp, dLeft}},
        {"straight right, drawn the other", -3, 0, true, {dRight, dUp, dDown, dLeft}},
        {"left and a little below", 3, -1, false, {dLeft, dDown, dUp, dRight}},
        {"above and a little left", 1, 3, false, {dUp, dLeft, dRight, dDown}},
        {"as far down as right: vertical first", -2, -2, false, {dDown, dRight, dLeft, dUp}},
        {"straight below, drawn the other way", 0, -2, true, {dDown, dLeft, dRight, dUp}},
    };
    for (const Case& c : cases) EXPECT_EQ(Board::frogDirections(c.dx, c.dy, c.flip), c.order) << c.what;
}

TEST_F(EnemiesTest, FrogEatsANeighbouringSpecialPieceBeforeMoving) {
    auto rows = quietRows();
    put(rows, 4, 4, "f2");
    put(rows, 3, 5, "C1"); // a diagonal neighbour: later in the frog's order
    put(rows, 5, 4, "F1"); // right: before the diagonals
    Board& b = make(15, rows);
    // The turn is started directly, with no swap or match before it, so the times below count from
    // its beginning.
    b.enemiesTurn();
    runHoldingRefills();
    const Event* ate = find(Event::EnemyAte);
    ASSERT_NE(ate, nullptr);
    EXPECT_EQ(ate->t, 0);
    EXPECT_EQ(std::make_tuple(ate->x, ate->y, ate->toX, ate->toY), std::make_tuple(4, 4, 5, 4));
    EXPECT_TRUE(steps().empty());
    EXPECT_NEAR(timeOf(Event::Sound, "FrogSwallowing.mp3"), 0.2, 1e-6);
    // Swallowed whole after 0.7 s: no points, no burning, one more life.
    EXPECT_TRUE(b.orbAt(5, 4).markedToDelete);
    // -1 is what scoredAt returns when the cell was given no points.
    EXPECT_EQ(scoredAt(5, 4), -1);
    EXPECT_EQ(count(Event::Sound, "MagicFire.mp3"), 0);
    // (6, 4) lies beside the swallowed fire and would have gone too had the fire burned.
    EXPECT_FALSE(b.orbAt(6, 4).markedToDelete);
    EXPECT_EQ(b.orbAt(4, 4).life, 3);
    // One meal a turn: the crystal ball on the diagonal is still there.
    EXPECT_EQ(b.orbAt(3, 5).type, OrbType::CrystalBall);
    // The turn ends 0.8 s after it began and the board refills.
    ASSERT_EQ(refills.size(), 1u);
    EXPECT_NEAR(refills[0], 0.8 + 0.15, 1e-6);
}

TEST_F(EnemiesTest, FrogWalksTowardTheNearestSpecialPiece) {
    struct Case {
        const char* what;
        std::vector<std::tuple<int, int, const char*>> pieces;
        std::vector<std::tuple<int, int, const char*>> walls;
        int toX, toY;
    };
    // The frog starts at (0, 4). In the second case both pieces are 4 cells away and (0, 0) comes
    // first, so it goes up to (0, 3). In the third, up is walled and left is off the board, so
    // right to (1, 4) is next whichever way the flip is drawn.
    const Case cases[] = {
        {"the nearer of two", {{2, 4, "F1"}, {0, 0, "C1"}}, {}, 1, 4},
        {"at equal distance the first in row order", {{4, 4, "F1"}, {0, 0, "C1"}}, {}, 0, 3},
        {"the way there blocked: the next direction", {{0, 0, "B"}}, {{0, 3, "X2"}}, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto rows = quietRows();
        put(rows, 0, 4, "f5");
        for (auto [x, y, t] : c.pieces) put(rows, x, y, t);
        for (auto [x, y, t] : c.walls) put(rows, x, y, t);
        make(15, rows);
        board->enemiesTurn();
        // The clock has not run yet: the step is recorded and the two cells change places within
        // enemiesTurn itself.
        auto s = steps();
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(std::make_tuple(s[0]->x, s[0]->y, s[0]->toX, s[0]->toY), std::make_tuple(0, 4, c.toX, c.toY));
        EXPECT_EQ(board->orbAt(c.toX, c.toY).type, OrbType::Frog);
        EXPECT_EQ(board->orbAt(0, 4).type, OrbType::Normal); // the piece took the frog's old cell
    }
}

TEST_F(EnemiesTest, AnEnemyWithNoWayOutStays) {
    for (const char* enemy : {"f3", "s3", "p3"}) {
        SCOPED_TRACE(enemy);
        auto rows = quietRows();
        put(rows, 4, 4, enemy);
        wallIn(rows, 4, 4);
        // The counter at 3 makes it the spider's turn to act; otherwise it would stay put for that
        // reason and the walls would prove nothing.
        make(15, rows, "\"spiderCounter\": 3");
        board->enemiesTurn();
        runHoldingRefills();
        EXPECT_TRUE(steps().empty());
        EXPECT_TRUE(board->orbAt(4, 4).isEnemy());
        EXPECT_EQ(board->websTotal, 0);
        EXPECT_EQ(board->iceTotal, 0);
    }
}

TEST_F(EnemiesTest, SpiderActsOnlyOnEveryThirdMoveAndWrapsThePieceItPushes) {
    // A real move: the swap advances the move counter, the cascade runs,
    // then the enemies take their turn.
    for (int before : {0, 1, 2}) {
        SCOPED_TRACE(before);
        auto rows = kit::movableRows();
        put(rows, 4, 2, "s9");
        Board& b = make(15, rows, "\"spiderCounter\": " + std::to_string(before));
        ASSERT_TRUE(swap(3, 8, kLeft));
        ASSERT_TRUE(settle());
        // The counter goes up by one per move and still reads 3 after the spider has acted.
        EXPECT_EQ(b.spiderCounter, before + 1);
        auto s = steps();
        if (before + 1 != 3) {
            EXPECT_TRUE(s.empty());
            continue;
        }
        ASSERT_EQ(s.size(), 1u);
        // The step's starting cell now holds the piece that was pushed aside, since the two
        // swapped places.
        const Orb& left = b.orbAt(s[0]->x, s[0]->y);
        EXPECT_EQ(left.webState, WebState::Cocoon);
        EXPECT_EQ(left.type, OrbType::Blocked);
        EXPECT_EQ(left.color, OrbColor::None);
        EXPECT_EQ(b.websTotal, 1);
        EXPECT_EQ(b.websLeft, 1);
        EXPECT_EQ(count(Event::Sound, "SpiderWebCreation.mp3"), 1);
    }
}

TEST_F(EnemiesTest, SpiderNeverStepsOntoPotionsBatsOrBombs) {
    for (const char* blocked : {"P0", "T", "b2:5"}) {
        SCOPED_TRACE(blocked);
        auto rows = quietRows();
        put(rows, 4, 4, "s3");
        // The one gap is on the right, where the piece under test stands, so any step would have
        // to go onto it.
        wallIn(rows, 4, 4, {dRight});
        put(rows, 5, 4, blocked);
        make(15, rows, "\"spiderCounter\": 3");
        board->enemiesTurn();
        EXPECT_TRUE(steps().empty());
    }
}

TEST_F(EnemiesTest, PenguinFreezesAboutOnePieceInThreeButNeverABomb) {
    struct Case {
        const char* pushed;
        bool canFreeze;
    };
    for (Case c : {Case{"3", true}, Case{"b3:5", false}, Case{"F3", true}, Case{"B", false}}) {
        SCOPED_TRACE(c.pushed);
        int frozen = 0;
        // Each seed gives a new board and a new random draw. One in three of 30 is about 10; the
        // bounds below accept 4 to 19, and fixed seeds keep the count the same on every run.
        for (uint64_t seed = 1; seed <= 30; ++seed) {
            auto rows = quietRows();
            put(rows, 4, 4, "p3");
            wallIn(rows, 4, 4, {dRight});
            put(rows, 5, 4, c.pushed);
            Board& b = make(15, rows, "", seed);
            b.enemiesTurn();
            runFor(0.5);
            ASSERT_EQ(steps().size(), 1u);
            // The right side is the one way out, so the penguin is now on (5, 4) and the pushed
            // piece on (4, 4).
            const Orb& left = b.orbAt(4, 4);
            if (left.frozen) {
                ++frozen;
                EXPECT_EQ(left.type, OrbType::Blocked); // a frozen fire is a plain piece under ice
                EXPECT_EQ(b.iceTotal, 1);
                EXPECT_EQ(b.iceLeft, 1);
            } else {
                EXPECT_EQ(b.iceTotal, 0);
            }
        }
        if (c.canFreeze) {
            EXPECT_GT(frozen, 3);
            EXPECT_LT(frozen, 20);
        } else {
            EXPECT_EQ(frozen, 0);
        }
    }
}

TEST_F(EnemiesTest, AnEnemyIsHitOncePerPassWhateverHitsIt) {
    struct Case {
        const char* what;
        std::vector<std::tuple<int, int, const char*>> cells;
    };
    // The frog at (3, 3) touches both runs in the first case, at (3, 2) and (3, 4). In the second,
    // the run at (3, 2) is next to it and also sets off the ball, whose square covers it.
    const Case cases[] = {
        {"runs on two sides",
         {{2, 2, "1"}, {3, 2, "1"}, {4, 2, "1"}, {2, 4, "2"}, {3, 4, "2"}, {4, 4, "2"}}},
        {"a crystal ball's square around it, its own cell included",
         {{1, 2, "1"}, {2, 2, "1"}, {3, 2, "C1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto rows = quietRows();
        put(rows, 3, 3, "f5");
        for (auto [x, y, t] : c.cells) put(rows, x, y, t);
        Board& b = make(15, rows);
        b.matchLoop();
        // Holding the refill stops the cascade after one pass, so the life read next shows that
        // pass alone: 5 - 1 = 4, where counting both hits would give 3.
        runHoldingRefills();
        EXPECT_EQ(b.orbAt(3, 3).life, 4);
        // The damage animation held the cascade for 0.7 s.
        ASSERT_FALSE(refills.empty());
        EXPECT_GE(refills[0], 0.7 - 1e-6);
        EXPECT_GE(timeOf(Event::EffectEnd, "enemyDamaged"), 0.7 - 1e-6);
    }
}

TEST_F(EnemiesTest, AnEnemyOnItsLastLifeIsDefeatedAndHitsItsNeighbours) {
    auto rows = quietRows();
    put(rows, 2, 4, "1");
    put(rows, 3, 4, "1");
    put(rows, 4, 4, "1");
    put(rows, 3, 3, "p1");
    // This wall touches the penguin but not the run in row 4, so losing a layer can come from the
    // defeat alone.
    put(rows, 3, 2, "X2");
    put(rows, 2, 3, "f4");
    Board& b = make(15, rows);
    const int enemies = b.enemiesLeft;
    b.matchLoop();
    // Time 0 means the points are given within matchLoop, before the clock moves.
    EXPECT_EQ(scoredAt(3, 3, 1000), 0);
    EXPECT_TRUE(b.orbAt(3, 3).markedToDelete);
    EXPECT_EQ(b.enemiesLeft, enemies - 1);
    EXPECT_EQ(b.penguinsLeft, 0);
    EXPECT_EQ(b.orbAt(3, 2).type, OrbType::Wall1); // the penguin's neighbour
    EXPECT_EQ(b.orbAt(2, 3).life, 3);              // next to the run and to the penguin: one hit
}

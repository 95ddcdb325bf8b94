// The black hole of two magic books: what it takes and when (suck times
// capped at 5 s), the hit on enemies and walls, the book closing with its
// points, its end and the one refill after it, and a level that ends
// while it plays.

#include "EffectsTestKit.h"

#include "engine/core/Layer.h"

using fx::EffectsTest;
using fx::Event;
using kit::put;
using kit::quietRows;

namespace {

// The books are swiped at (4, 4) -> (5, 4); the hole opens on (4, 4).
constexpr double kHoleOpens = 0.25 + BoardAnimation::kHoleOpensAfter;

} // namespace

class BlackHoleTest : public EffectsTest {
protected:
    Board& twoBooks(std::vector<std::string> rows) {
        put(rows, 4, 4, "B");
        put(rows, 5, 4, "B");
        return make(1, rows, "\"movesLeft\": 7");
    }
    engine::Node* holeLayer() { return board->boardLayer()->getChildByTag(BoardAnimation::kTag); }
};

TEST_F(BlackHoleTest, SucksEveryPieceItCanAndHitsEnemiesAndWallsOnce) {
    auto rows = quietRows();
    put(rows, 8, 0, "f3");
    put(rows, 0, 8, "X2");
    put(rows, 2, 2, "P0");
    put(rows, 8, 8, "0");
    put(rows, 1, 7, "I1");
    put(rows, 7, 7, "T");
    put(rows, 6, 1, "b2:5");
    put(rows, 2, 4, "F1");
    Board& b = twoBooks(rows);
    const int iceBefore = b.iceLeft;
    ASSERT_TRUE(swap(4, 4, kRight));
    runFor(2.0);
    EXPECT_TRUE(BoardAnimation::isAnimating(*board));
    EXPECT_NE(holeLayer(), nullptr);
    runHoldingRefills();

    EXPECT_NEAR(timeOf(Event::Message, "Black Hole!"), 0.25, 1e-6);
    EXPECT_EQ(find(Event::Message, "Black Hole!")->size, 60);
    EXPECT_NEAR(timeOf(Event::Sound, "BlackHole.mp3"), 0.25, 1e-6);
    // Each piece goes after min((dx^2 + dy^2) / 5, 5) seconds.
    struct Cell {
        int x, y;
        double suck;
    };
    for (Cell c : {Cell{3, 4, 0.2}, Cell{4, 6, 0.8}, Cell{1, 7, 3.6}, Cell{0, 0, 5.0}, Cell{8, 7, 5.0}})
        EXPECT_NEAR(scoredAt(c.x, c.y, 5), kHoleOpens + c.suck, kFrame) << c.x << "," << c.y;
    // A special piece goes in as a plain piece and sets nothing off.
    EXPECT_EQ(count(Event::Sound, "MagicFire.mp3"), 0);
    // The ice breaks as the hole opens.
    EXPECT_NEAR(scoredAt(1, 7, 12), kHoleOpens, 1e-6);
    EXPECT_EQ(b.iceLeft, iceBefore - 1);
    // Enemies and walls: one hit after 5 s, though their neighbours go then too.
    EXPECT_EQ(b.orbAt(8, 0).life, 2);
    EXPECT_EQ(b.orbAt(0, 8).type, OrbType::Wall1);
    // Potions and holes stay; everything else went.
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) {
            const Orb& o = b.orbAt(x, y);
            if ((x == 8 && y == 0) || (x == 0 && y == 8) || (x == 2 && y == 2) || (x == 8 && y == 8)) continue;
            EXPECT_TRUE(o.markedToDelete) << x << "," << y;
        }
    EXPECT_EQ(b.orbAt(2, 2).type, OrbType::Potion);
    EXPECT_FALSE(b.orbAt(2, 2).markedToDelete);
    EXPECT_EQ(b.orbAt(8, 8).type, OrbType::Hole);

    // The farthest pieces are 4 columns and 4 rows away: T = 5 (capped);
    // the book closes then, and the hole ends 2 s later.
    bool closed = false;
    for (const auto& e : host.events)
        closed = closed || (e.points == 5000 && e.big && std::abs(e.t - (kHoleOpens + 5)) < 1e-6);
    EXPECT_TRUE(closed);
    EXPECT_NEAR(timeOf(Event::EffectEnd, "MagicBookAndMagicBook"), kHoleOpens + 7, 1e-6);
    ASSERT_EQ(refills.size(), 1u);
    EXPECT_NEAR(refills[0], kHoleOpens + 7, 1e-6);
    EXPECT_FALSE(BoardAnimation::isAnimating(*board));
    EXPECT_EQ(holeLayer(), nullptr);
}

TEST_F(BlackHoleTest, EndsNoSoonerThanTheHitOnWallsAndEnemies) {
    // Everything but a few cells near the centre is a hole: the longest
    // suck is 0.2 s, but the wall's hit at 5 s lands before the refill.
    std::vector<std::string> rows(9, "0 0 0 0 0 0 0 0 0");
    put(rows, 3, 4, "1");
    put(rows, 4, 5, "2");
    put(rows, 6, 4, "X2");
    Board& b = twoBooks(rows);
    ASSERT_TRUE(swap(4, 4, kRight));
    runHoldingRefills();
    EXPECT_EQ(b.orbAt(6, 4).type, OrbType::Wall1);
    bool closed = false;
    for (const auto& e : host.events) closed = closed || (e.points == 5000 && std::abs(e.t - (kHoleOpens + 0.2)) < kFrame);
    EXPECT_TRUE(closed);
    ASSERT_EQ(refills.size(), 1u);
    EXPECT_NEAR(refills[0], kHoleOpens + BoardAnimation::kWallsAndEnemiesHitAfter, 1e-6);
}

TEST_F(BlackHoleTest, ALevelLostMeanwhileKeepsTheBookOpenAndScoresNothing) {
    Board& b = twoBooks(quietRows());
    ASSERT_TRUE(swap(4, 4, kRight));
    runFor(3.0);
    host.values.levelLost = true; // a time bomb, say
    const int score = host.values.score;
    runHoldingRefills();
    EXPECT_EQ(host.values.score, score);
    for (const auto& e : host.events) EXPECT_NE(e.points, 5000);
    EXPECT_TRUE(refills.empty());
    EXPECT_FALSE(BoardAnimation::isAnimating(*board));
    EXPECT_FALSE(b.specialsAnimating);
}

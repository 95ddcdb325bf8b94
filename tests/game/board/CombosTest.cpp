// Special pieces and their combinations: what each combination destroys
// and when, its message, sound, points and end, the cascade starting once
// after the last effect, the fire's line stopping after a wall, the
// crystal ball's two explosions and the pause of time levels.

#include "EffectsTestKit.h"

#include <functional>
#include <set>

using fx::EffectsTest;
using fx::Event;
using kit::put;
using kit::quietRows;

namespace {

// Combinations are swiped at (4, 4) -> (5, 4); the cell swiped to,
// (5, 4), is c for every combination but the bat and book's.
constexpr int kA = 5, kB = 4;
constexpr double kComboStart = 0.25;

struct ComboCase {
    const char* what;
    const char* source; // token at (4, 4)
    const char* target; // token at (5, 4)
    // What the player sees and hears, and when the cascade may go on.
    struct Shown {
        const char* endEvent; // the board operation's name on its end event
        const char* message;  // "" for none
        int messageSize;
        const char* sound; // "" for none
        int points;        // shown big at the swiped-to cell; 0 for none
        double endsAfter;  // seconds after the combination starts
    } shown;
    // Extra tokens: cells that the combination is about.
    std::vector<std::tuple<int, int, const char*>> extra;
    // Checks on the board and the events once every effect has ended.
    std::function<void(EffectsTest&, const Board&)> check;
};

bool marked(const Board& b, int x, int y) { return b.orbAt(x, y).markedToDelete; }

} // namespace

class CombosTest : public EffectsTest {
public:
    using EffectsTest::scoredAt;
};

TEST_F(CombosTest, EachCombinationShowsItsMessageSoundPointsAndEndsOnce) {
    const ComboCase cases[] = {
        {"two magic fires: column a, row b and the four diagonal neighbours", "F1", "F2",
         {"MagicFireAndMagicFire", "Flaming Cross!", 55, "FlamingCross.mp3", 1000, 1.0}, {},
         [](EffectsTest&, const Board& b) {
             for (int x = 0; x < 9; ++x)
                 for (int y = 0; y < 9; ++y) {
                     bool hit = x == kA || y == kB || (std::abs(x - kA) == 1 && std::abs(y - kB) == 1);
                     EXPECT_EQ(marked(b, x, y), hit) << x << "," << y;
                 }
         }},
        {"fire and crystal ball: row and column by fire, both diagonals by lightning", "F1", "C2",
         {"MagicFireAndCrystalBall", "Flaming Sphere!", 55, "FireCrystalCombo.mp3", 1500, 2.0}, {},
         [](EffectsTest&, const Board& b) {
             for (int x = 0; x < 9; ++x)
                 for (int y = 0; y < 9; ++y) {
                     bool hit = x == kA || y == kB || std::abs(x - kA) == std::abs(y - kB);
                     EXPECT_EQ(marked(b, x, y), hit) << x << "," << y;
                 }
         }},
        {"two crystal balls: three columns, then three rows", "C1", "C2", {"CrystalBallAndCrystalBall", "Rolling Sphere!", 55, "RollingSphere.mp3", 2000, 5.0}, {},
         [](EffectsTest& t, const Board& b) {
             auto& test = static_cast<CombosTest&>(t);
             for (int x = 0; x < 9; ++x)
                 for (int y = 0; y < 9; ++y)
                     EXPECT_EQ(marked(b, x, y), std::abs(x - kA) <= 1 || std::abs(y - kB) <= 1) << x << "," << y;
             // The sphere rolls down the columns from 1 s, along the rows from 3 s.
             EXPECT_NEAR(test.scoredAt(kA - 1, 0), kComboStart + 1.0, 1e-6);
             EXPECT_NEAR(test.scoredAt(kA + 1, 8), kComboStart + 1.0 + 8 * 0.2, 1e-6);
             EXPECT_NEAR(test.scoredAt(0, kB + 1), kComboStart + 3.0, 1e-6);
             EXPECT_NEAR(test.scoredAt(8, kB - 1), kComboStart + 3.0 + 8 * 0.2, 1e-6);
         }},
        {"fire and book: every piece of the fire's colour becomes a fire at 1.5 s", "B", "F1",
         {"MagicFireAndMagicBook", "Fire Storm!", 55, "", 2000, 2.0}, {{0, 0, "1"}, {8, 8, "1"}, {2, 7, "F1"}},
         [](EffectsTest& t, const Board&) {
             auto& test = static_cast<CombosTest&>(t);
             for (auto [x, y] : {std::pair{0, 0}, std::pair{8, 8}, std::pair{2, 7}})
                 EXPECT_NEAR(test.scoredAt(x, y, 200), kComboStart + 1.5, 1e-6) << x << "," << y;
             // ... and burns: its neighbour goes 0.1 s later.
             EXPECT_NEAR(test.scoredAt(1, 0), kComboStart + 1.6, 1e-6);
         }},
        {"crystal ball and book: every piece of its colour explodes at 1.5 s", "B", "C1",
         {"CrystalBallAndMagicBook", "Crystal Storm!", 55, "", 3000, 2.5}, {{0, 0, "1"}, {8, 8, "F1"}},
         [](EffectsTest& t, const Board& b) {
             auto& test = static_cast<CombosTest&>(t);
             EXPECT_NEAR(test.scoredAt(0, 0, 200), kComboStart + 1.5, 1e-6);
             EXPECT_NEAR(test.scoredAt(8, 8, 200), kComboStart + 1.5, 1e-6);
             // Its square empties at once; the ball waits for its second
             // explosion.
             EXPECT_NEAR(test.scoredAt(1, 1), kComboStart + 1.5, 1e-6);
             EXPECT_EQ(b.orbAt(0, 0).type, OrbType::CrystalBallSecond);
         }},
        {"bat and book: every web loses a layer, nearer ones sooner", "B", "T",
         {"batAndMagicBook", "Spider Web Apocalypse!", 30, "", 0, 2.0}, {{4, 5, "W4"}, {0, 0, "V5"}, {8, 0, "K"}},
         [](EffectsTest& t, const Board& b) {
             auto& test = static_cast<CombosTest&>(t);
             // Beams leave the book, which the swap put at (5, 4).
             double near = test.scoredAt(4, 5, 20), far = test.scoredAt(0, 0, 20);
             EXPECT_NEAR(near, kComboStart + std::sqrt(2.0) / 15 + 0.2, EffectsTest::kFrame);
             EXPECT_NEAR(far, kComboStart + std::sqrt(41.0) / 15 + 0.2, EffectsTest::kFrame);
             EXPECT_LT(near, far);
             EXPECT_EQ(b.orbAt(4, 5).webState, WebState::NoWeb);
             EXPECT_EQ(b.orbAt(0, 0).webState, WebState::OneLayer);
             EXPECT_EQ(b.orbAt(8, 0).webState, WebState::TwoLayers); // the cocoon opened
             EXPECT_EQ(b.websLeft, 2);
             // The bat went as a plain piece.
             EXPECT_TRUE(marked(b, 4, 4));
         }},
        {"book alone: every piece of the partner's colour, after its beam time", "B", "1",
         {"MagicBook", "", 0, "", 0, 2.0}, {{0, 4, "1"}, {8, 8, "1"}, {5, 3, "1"}},
         [](EffectsTest& t, const Board& b) {
             auto& test = static_cast<CombosTest&>(t);
             EXPECT_NEAR(test.scoredAt(5, 3), kComboStart + 1.0 / 15 + 0.2, 1e-6);
             EXPECT_NEAR(test.scoredAt(0, 4), kComboStart + 5.0 / 15 + 0.2, 1e-6);
             EXPECT_NEAR(test.scoredAt(8, 8), kComboStart + 5.0 / 15 + 0.2, 1e-6);
             EXPECT_TRUE(marked(b, 4, 4)); // the swapped partner
             EXPECT_FALSE(marked(b, 0, 0));
         }},
    };
    for (const ComboCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto rows = quietRows();
        put(rows, 4, 4, c.source);
        put(rows, 5, 4, c.target);
        for (auto [x, y, token] : c.extra) put(rows, x, y, token);
        Board& b = make(1, rows, "\"movesLeft\": 7");
        ASSERT_TRUE(swap(4, 4, kRight));
        runHoldingRefills();

        const ComboCase::Shown& want = c.shown;
        if (want.message[0]) {
            const Event* m = find(Event::Message, want.message);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->size, want.messageSize);
            EXPECT_NEAR(m->t, kComboStart, 1e-6);
        } else {
            EXPECT_EQ(count(Event::Message), 0);
        }
        if (want.sound[0]) {
            EXPECT_NEAR(timeOf(Event::Sound, want.sound), kComboStart, 1e-6);
        }
        if (want.points > 0) {
            bool big = false;
            for (const auto& e : host.events) big = big || (e.big && e.points == want.points && e.x == kA && e.y == kB);
            EXPECT_TRUE(big);
        }
        const double ended = timeOf(Event::EffectEnd, want.endEvent);
        EXPECT_NEAR(ended, kComboStart + want.endsAfter, 1e-6);
        // One refill, after the combination and every effect it set off.
        ASSERT_EQ(refills.size(), 1u);
        EXPECT_GE(refills[0], ended - 1e-9);
        for (const auto& e : host.events)
            if (e.kind == Event::EffectEnd) {
                EXPECT_LE(e.t, refills[0] + 1e-9) << e.text;
            }
        EXPECT_EQ(host.values.movesLeft, 6); // a combination spends a move
        EXPECT_FALSE(b.specialsAnimating);
        c.check(*this, b);
    }
}

TEST_F(CombosTest, TwoMagicFiresBurnOutwardATenthOfASecondPerCell) {
    auto rows = quietRows();
    put(rows, 4, 4, "F1");
    put(rows, 5, 4, "F2");
    make(1, rows);
    ASSERT_TRUE(swap(4, 4, kRight));
    runHoldingRefills();
    struct Cell {
        int x, y;
        double after;
    };
    for (Cell c : {Cell{5, 0, 0.4}, Cell{5, 8, 0.4}, Cell{0, 4, 0.5}, Cell{8, 4, 0.3}, Cell{4, 3, 0.1}, Cell{6, 5, 0.1}})
        EXPECT_NEAR(scoredAt(c.x, c.y), kComboStart + c.after, 1e-6) << c.x << "," << c.y;
}

TEST_F(CombosTest, MagicFireLineStopsAfterTheFirstWall) {
    // A row of 3s through the fire at (4, 2) sets it off; the wall two
    // cells below it is burnt once, the cell behind the wall is not.
    auto rows = quietRows();
    put(rows, 3, 2, "3");
    put(rows, 4, 2, "F3");
    put(rows, 5, 2, "3");
    put(rows, 4, 4, "X3");
    Board& b = make(1, rows);
    b.matchLoop();
    runHoldingRefills();
    EXPECT_EQ(b.orbAt(4, 4).type, OrbType::Wall2); // one layer, though burnt and next to a burnt cell
    EXPECT_TRUE(marked(b, 4, 3));
    EXPECT_FALSE(marked(b, 4, 5));
    EXPECT_TRUE(marked(b, 4, 0));
    EXPECT_TRUE(marked(b, 7, 2));
    EXPECT_FALSE(marked(b, 8, 2)); // three cells each way
    EXPECT_NEAR(timeOf(Event::EffectEnd, "fire"), 1.0, 1e-6);
    EXPECT_EQ(count(Event::Sound, "MagicFire.mp3"), 1);
}

TEST_F(CombosTest, CrystalBallExplodesTwice) {
    auto rows = quietRows();
    put(rows, 3, 4, "3");
    put(rows, 4, 4, "C3");
    put(rows, 5, 4, "3");
    Board& b = make(1, rows);
    b.matchLoop();
    // First explosion: 200 for the ball, its square empties at once, the
    // ball stays for the second.
    EXPECT_EQ(scoredAt(4, 4, 200), 0);
    EXPECT_EQ(b.orbAt(4, 4).type, OrbType::CrystalBallSecond);
    EXPECT_FALSE(marked(b, 4, 4));
    for (int x = 3; x <= 5; ++x)
        for (int y = 3; y <= 5; ++y)
            if (x != 4 || y != 4) {
                EXPECT_TRUE(marked(b, x, y));
            }
    // The next pass: the square again, the ball itself as a plain piece.
    runAll();
    EXPECT_EQ(count(Event::Sound, "CrystalBall.mp3"), 1);
    EXPECT_EQ(count(Event::Sound, "CrystalBall2.mp3"), 1);
    bool plainScore = false;
    for (const auto& e : host.events) plainScore = plainScore || (e.x == 4 && e.y == 4 && e.t > 0 && e.points < 200);
    EXPECT_TRUE(plainScore);
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) EXPECT_NE(b.orbAt(x, y).type, OrbType::CrystalBallSecond);
}

TEST_F(CombosTest, OverlappingEffectsStartTheCascadeOnce) {
    // Two fires and a crystal ball in one row: the run sets off all three,
    // each fire reaches the other pieces' cells; one refill after the last.
    auto rows = quietRows();
    put(rows, 2, 4, "F1");
    put(rows, 3, 4, "C1");
    put(rows, 4, 4, "F1");
    put(rows, 4, 6, "C2");
    Board& b = make(1, rows);
    b.matchLoop();
    runHoldingRefills();
    EXPECT_EQ(refills.size(), 1u);
    EXPECT_EQ(b.orbAt(4, 6).type, OrbType::CrystalBallSecond); // burnt by the fire two cells up
    EXPECT_FALSE(SpecialCombos::anyEffectInFlight(b));
}

TEST_F(CombosTest, CombinationsPauseTimeLevelsUntilTheRefill) {
    struct Case {
        const char* source;
        const char* target;
        bool pauses;
    };
    for (Case c : {Case{"F1", "F2", true}, Case{"B", "B", true}, Case{"B", "1", false}}) {
        SCOPED_TRACE(std::string(c.source) + "+" + c.target);
        auto rows = quietRows(3);
        put(rows, 4, 4, c.source);
        put(rows, 5, 4, c.target);
        make(17, rows);
        host.pauses = host.resumes = 0;
        ASSERT_TRUE(swap(4, 4, kRight));
        runFor(0.3);
        EXPECT_EQ(host.paused, c.pauses);
        runHoldingRefills();
        ASSERT_EQ(refills.size(), 1u);
        EXPECT_FALSE(host.paused);
    }
}
